// Manoeuvres (block type 2): one manoeuvre a block, a mode and a time for each zone.
// A model 701 panel has 40 manoeuvres of 50 zones; the table keeps 100 zones for each, so
// the walk passes over the other 50 rows after every block.
#include "VrConf.h"

namespace linkor {

using namespace comunicaciones;

namespace {
constexpr int kTipoManiobra = 2;
constexpr int kLongitudBloque = 210;
constexpr int kZonasTabla = 100;
const QString kConsulta = QStringLiteral("SELECT * FROM Maniobras ORDER BY Maniobra,Zona ASC");

struct Cuenta {
    int maniobras;
    int zonas;
};

Cuenta cuenta(bool modelo701)
{
    return modelo701 ? Cuenta{40, 50} : Cuenta{100, kZonasTabla};
}

struct EntradaManiobra {
    int modo = 0;
    int tiempo = 0;
};

EntradaManiobra DecodificarManiobra(const DatosBloque &datos, int pos)
{
    return {datos.Byte(pos), datos.Byte(pos + 1) * 10};
}

// The panel keeps the time in tens of seconds, rounded half to even.
void CodificarManiobra(Bloque &buffer, const Recordset &fila, int pos)
{
    buffer[pos] = ValorByte(fila.Campo(QStringLiteral("Modo")));
    buffer[pos + 1] = ValorByte(QVariant(ValorReal(fila.Campo(QStringLiteral("Tiempo"))) / 10.0));
}

class SeccionManiobras : public Seccion {
public:
    explicit SeccionManiobras(bool modelo701) : c_(cuenta(modelo701)) {}
    QString tabla() const override { return QStringLiteral("Maniobras"); }
    QString consulta() const override { return kConsulta; }
    int bloques() const override { return c_.maniobras; }
    Selector selector(int i) const override { return {kTipoManiobra, i, 0, 0}; }
    int registros(int) const override { return c_.zonas; }
    int filasTrasBloque(int) const override { return kZonasTabla - c_.zonas; }
    Progreso progreso(int i) const override
    {
        return {static_cast<short>(c_.maniobras), static_cast<short>(i + 1)};
    }
    void asignar(const DatosBloque &datos, int, int k, Recordset &fila) const override
    {
        const EntradaManiobra e = DecodificarManiobra(datos, 2 * k);
        fila.Edit();
        fila.Asignar(QStringLiteral("Modo"), e.modo);
        fila.Asignar(QStringLiteral("Tiempo"), e.tiempo);
    }
    int longitud(int) const override { return kLongitudBloque; }
    int posicion(int, int k) const override { return 8 + 2 * k; }
    void codificar(Bloque &buffer, int pos, const Recordset &fila, int, int) const override
    {
        CodificarManiobra(buffer, fila, pos);
    }

private:
    Cuenta c_;
};
} // namespace

bool VrConf::DescargaManiobras()
{
    return intercambio_.Leer(SeccionManiobras(esModelo701()));
}

bool VrConf::CargarManiobras()
{
    return intercambio_.Escribir(SeccionManiobras(esModelo701()));
}

} // namespace linkor

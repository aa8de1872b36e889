// Manoeuvres (block type 2): one manoeuvre a block, a mode and a time for each zone.
// A model 701 panel has 40 manoeuvres of 50 zones; the table keeps 100 zones for each, so
// the walk passes over the other 50 rows after every block.
#include "VrConf.h"

#include "HostError.h"

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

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

// Moving on from past the last row has no row to move from.
void saltarFilas(Recordset &filas, int n)
{
    for (int i = 0; i < n; ++i) {
        if (filas.atEnd())
            throw HostError::runtime(Recordset::NoCurrentRecord, QStringLiteral("No current record."));
        filas.MoveNext();
    }
}
} // namespace

bool VrConf::DescargaManiobras()
{
    guard();
    Recordset filas(BaseDatos(), QStringLiteral("Maniobras"), kConsulta, {}, Recordset::Modo::Actualizable);
    const bool modelo701 = esModelo701();
    const Cuenta c = cuenta(modelo701);
    for (int i = 0; i < c.maniobras; ++i) {
        QByteArray data;
        short length = 0;
        if (!LeerBloque(SiguienteSecuencia(), data, length, kTipoManiobra, static_cast<short>(i), 0, 0))
            return false;
        const DatosBloque datos(data, length);
        TransaccionBloque transaccion(BaseDatos());
        for (int k = 0; k < c.zonas; ++k) {
            const EntradaManiobra e = DecodificarManiobra(datos, 2 * k);
            filas.Edit();
            filas.Asignar(QStringLiteral("Modo"), e.modo);
            filas.Asignar(QStringLiteral("Tiempo"), e.tiempo);
            filas.Update();
            if (!filas.atEnd())
                filas.MoveNext();
        }
        transaccion.commit();
        if (modelo701)
            saltarFilas(filas, kZonasTabla - c.zonas);
        if (RaisePaquetes(0, static_cast<short>(c.maniobras), static_cast<short>(i + 1)))
            return true;
    }
    return true;
}

bool VrConf::CargarManiobras()
{
    guard();
    Bloque buffer(kTamanoBuffer, 0);
    Recordset filas(BaseDatos(), QStringLiteral("Maniobras"), kConsulta, {}, Recordset::Modo::SoloLectura);
    const bool modelo701 = esModelo701();
    const Cuenta c = cuenta(modelo701);
    for (int i = 0; i < c.maniobras; ++i) {
        const int comando = esModelo701() ? kEscribir701 : kEscribir;
        Cabecera cabecera{};
        CrearCabecera(cabecera, kOrigenPC, DirCentral(), kLongitudBloque, comando, SiguienteSecuencia());
        PrefijoBloque(buffer, kTipoManiobra, i, 0, 0);
        for (int k = 0; k < c.zonas; ++k) {
            CodificarManiobra(buffer, filas, 8 + 2 * k);
            if (!filas.atEnd())
                filas.MoveNext();
        }
        if (modelo701)
            saltarFilas(filas, kZonasTabla - c.zonas);
        AnadirCrcBloque(buffer, kLongitudBloque);
        if (!EscribirBloque(cabecera, buffer, kLongitudBloque))
            return false;
        if (RaisePaquetes(0, static_cast<short>(c.maniobras), static_cast<short>(i + 1)))
            return true;
    }
    return true;
}

} // namespace linkor

// The panel's own four outputs (block type 3), moved in one block of four records.
#include "VrConf.h"

#include "HostError.h"

namespace linkor {

using comunicaciones::Bloque;
using varnel::HostError;

namespace {
constexpr int kTipoLocales = 3;
constexpr int kSalidas = 4;
constexpr int kLongitudRegistro = 10;
constexpr int kLongitudBloque = 50;

// One panel output as it comes from the panel.
struct SalidaLocal {
    int esquema = 0;
    int evento1 = 0;
    int evento2 = 0;
    int evacuacion = 0;
    int modoNormal = 0; // 1 when the record's mode byte was 0
};

SalidaLocal DecodificarLocales(const DatosBloque &datos, int pos)
{
    SalidaLocal s;
    s.esquema = datos.Byte(pos + 1) + 1;
    if (s.esquema > 255) // the manoeuvre is kept as an unsigned byte
        throw HostError::overflow();
    const int modo = datos.Byte(pos + 3);
    s.evento1 = datos.Palabra(pos + 4);
    s.evento2 = datos.Palabra(pos + 6);
    s.evacuacion = datos.Byte(pos + 9);
    s.modoNormal = modo == 0 ? 1 : 0;
    return s;
}

// A yes/no field where an empty value counts as yes.
bool MarcadoONulo(const QVariant &value)
{
    return value.isNull() || ValorBooleano(value);
}

void CodificarLocales(Bloque &buffer, const Recordset &fila, int pos)
{
    buffer[pos] = 0;
    buffer[pos + 1] = ValorByte(QVariant(ValorReal(fila.Campo(QStringLiteral("Esquema"))) - 1.0));
    buffer[pos + 2] = 0;
    buffer[pos + 3] = MarcadoONulo(fila.Campo(QStringLiteral("modo_inicial_normal"))) ? 0 : 1;
    PalabraBloque(buffer, pos + 4, fila.Campo(QStringLiteral("Evento1")));
    PalabraBloque(buffer, pos + 6, fila.Campo(QStringLiteral("Evento2")));
    buffer[pos + 8] = 0;
    buffer[pos + 9] = MarcadoONulo(fila.Campo(QStringLiteral("Con_Evacuacion"))) ? 1 : 0;
}

class SeccionLocales : public Seccion {
public:
    QString tabla() const override { return QStringLiteral("Locales"); }
    QString consulta() const override { return QStringLiteral("SELECT * FROM Locales ORDER BY id ASC"); }
    int bloques() const override { return 1; }
    Selector selector(int) const override { return {kTipoLocales, 0, 0, 0}; }
    int registros(int) const override { return kSalidas; }
    Progreso progreso(int) const override { return {100, 100}; }
    // The one block has moved by the time the host could cancel.
    bool cancelable() const override { return false; }
    void asignar(const DatosBloque &datos, int, int k, Recordset &fila) const override
    {
        const SalidaLocal s = DecodificarLocales(datos, k * kLongitudRegistro);
        fila.Edit();
        fila.Asignar(QStringLiteral("Esquema"), s.esquema);
        fila.Asignar(QStringLiteral("Evento1"), s.evento1);
        fila.Asignar(QStringLiteral("Evento2"), s.evento2);
        fila.Asignar(QStringLiteral("Con_Evacuacion"), s.evacuacion == 1);
        fila.Asignar(QStringLiteral("modo_inicial_normal"), s.modoNormal == 1);
    }
    int longitud(int) const override { return kLongitudBloque; }
    int posicion(int, int k) const override { return 8 + k * kLongitudRegistro; }
    void codificar(Bloque &buffer, int pos, const Recordset &fila, int, int) const override
    {
        CodificarLocales(buffer, fila, pos);
    }
};
} // namespace

bool VrConf::DescargaLocales()
{
    return intercambio_.Leer(SeccionLocales());
}

bool VrConf::CargarLocales()
{
    return intercambio_.Escribir(SeccionLocales());
}

} // namespace linkor

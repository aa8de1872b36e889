// Logic events (block type 4): 20 events, five 26-byte records a block. The cancel event
// is left out quietly where a project lacks it or holds no number there.
#include "VrConf.h"

#include "HostError.h"

#include <array>

namespace linkor {

using comunicaciones::Bloque;
using varnel::HostError;

namespace {
constexpr int kTipoEvLogicos = 4;
constexpr int kEventosPorBloque = 5;
constexpr int kEvLogicos = 20;
constexpr int kLongitudRegistro = 26;
constexpr int kLongitudBloque = 140;
constexpr int kEventos = 10;

QString nombreEvento(int k)
{
    return QStringLiteral("Evento%1").arg(k);
}

struct EvLogico {
    int condicion = 0;
    std::array<int, kEventos> eventos{};
    int delay = 0;
    int nuevoEvento = 0;
    int eventoCancelacion = 0;
};

EvLogico DecodificarEvLogico(const DatosBloque &datos, int pos)
{
    EvLogico e;
    e.condicion = datos.Byte(pos);
    e.delay = datos.Byte(pos + 1) * 10;
    for (int k = 0; k < kEventos; ++k)
        e.eventos[k] = datos.Palabra(pos + 2 + 2 * k);
    e.nuevoEvento = datos.Palabra(pos + 22);
    e.eventoCancelacion = datos.Palabra(pos + 24);
    return e;
}

// An unknown code gets no text rather than the text of another event.
QString TextoCondicion(int condicion)
{
    switch (condicion) {
    case 0: return QStringLiteral("----");
    case 1: return QStringLiteral("OR");
    case 2: return QStringLiteral("AND");
    default: return QStringLiteral(""); // empty, not Null: the column takes no Null
    }
}

void CodificarEvLogico(Bloque &buffer, const Recordset &fila, int pos)
{
    buffer[pos] = ValorByte(fila.Campo(QStringLiteral("Condicion")));
    buffer[pos + 1] = ValorByte(QVariant(ValorReal(fila.Campo(QStringLiteral("Delay"))) / 10.0));
    for (int k = 0; k < kEventos; ++k)
        PalabraBloque(buffer, pos + 2 + 2 * k, fila.Campo(nombreEvento(k + 1)));
    PalabraBloque(buffer, pos + 22, fila.Campo(QStringLiteral("nuevo_evento")));

    // Older projects lack the cancel event: its bytes go out as 0 then. An empty value is
    // still refused, as for every other field.
    if (!fila.tieneCampo(QStringLiteral("evento_cancelacion"))) {
        buffer[pos + 24] = 0;
        buffer[pos + 25] = 0;
        return;
    }
    const QVariant cancelacion = fila.Campo(QStringLiteral("evento_cancelacion"));
    if (cancelacion.isNull())
        throw ErrorNull();
    try {
        PalabraBloque(buffer, pos + 24, cancelacion);
    } catch (const HostError &) {
        buffer[pos + 24] = 0;
        buffer[pos + 25] = 0;
    }
}

class SeccionEvLogicos : public Seccion {
public:
    // The send names the table in another case; both reach the same table.
    explicit SeccionEvLogicos(bool envio) : tabla_(envio ? QStringLiteral("Ev_logicos") : QStringLiteral("Ev_Logicos")) {}
    QString tabla() const override { return tabla_; }
    QString consulta() const override
    {
        return QStringLiteral("SELECT * FROM %1 ORDER BY Ev_logico ASC").arg(tabla_);
    }
    int bloques() const override { return kEvLogicos / kEventosPorBloque; }
    Selector selector(int b) const override
    {
        const int primero = b * kEventosPorBloque;
        return {kTipoEvLogicos, primero, primero + kEventosPorBloque - 1, 0};
    }
    int registros(int) const override { return kEventosPorBloque; }
    Progreso progreso(int b) const override
    {
        return {kEvLogicos, static_cast<short>((b + 1) * kEventosPorBloque)};
    }
    bool errorGenerico() const override { return true; }
    void asignar(const DatosBloque &datos, int, int k, Recordset &fila) const override
    {
        const EvLogico e = DecodificarEvLogico(datos, k * kLongitudRegistro);
        const QString texto = TextoCondicion(e.condicion);
        fila.Edit();
        fila.Asignar(QStringLiteral("Condicion"), e.condicion);
        fila.Asignar(QStringLiteral("TxtCondicion"), texto);
        for (int n = 0; n < kEventos; ++n)
            fila.Asignar(nombreEvento(n + 1), e.eventos[n]);
        fila.Asignar(QStringLiteral("Delay"), e.delay);
        fila.Asignar(QStringLiteral("nuevo_evento"), e.nuevoEvento);
        // an older project without the field: the row is saved without it
        if (fila.tieneCampo(QStringLiteral("evento_cancelacion")))
            fila.Asignar(QStringLiteral("evento_cancelacion"), e.eventoCancelacion);
    }
    int longitud(int) const override { return kLongitudBloque; }
    int posicion(int, int k) const override { return 8 + k * kLongitudRegistro; }
    void codificar(Bloque &buffer, int pos, const Recordset &fila, int, int) const override
    {
        CodificarEvLogico(buffer, fila, pos);
    }

private:
    QString tabla_;
};
} // namespace

bool VrConf::DescargaEvLogicos()
{
    return intercambio_.Leer(SeccionEvLogicos(false));
}

bool VrConf::CargarEvLogicos()
{
    return intercambio_.Escribir(SeccionEvLogicos(true));
}

} // namespace linkor

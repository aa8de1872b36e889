// Loop devices (block type 0): one loop of 256 addresses, 8 records a block on model 700
// panels and 4 on model 701 panels. Rows pair with addresses by position: the panel's
// address 0 carries no device, so a receive drops its record and a send builds it from
// the first row, the same row that address 1 takes.
#include "VrConf.h"

#include "HostError.h"
#include "TiposElemento.h"

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

namespace {
constexpr int kTipoLazo = 0;
constexpr int kLongitudBloque = 242;
constexpr int kDirecciones = 256;
constexpr int kPrimerModulo = 128; // the address decides the layout, never the device type
constexpr short kMaxPaquetes = 256;

// The rows of one loop; the loop number is bound, never written into the statement.
const QString kConsulta = QStringLiteral("SELECT * FROM Elementos WHERE Lazo=? ORDER BY Direccion ASC");

struct Disposicion {
    int registros; // records a block
    int hueco;     // bytes between records: a model 701 slot has 3 more after its record
};

Disposicion disposicion(bool modelo701)
{
    return modelo701 ? Disposicion{4, 32} : Disposicion{8, 29};
}

// One device as the panel gives it.
struct Elemento {
    QString texto = QString(kLongitudTexto, QChar(0));
    int zona = 0;
    int codigo = 0; // panel type code
    int accion = 0;
    int evento = 0;
    int evento2 = 0;
    int prealarma = 0;
    int alarma = 0;
    int maniobra = 0;
    int reserva = 0;
    int evacuacion = 0;
    int salidaVirtual = 0;
};

// A field as an unsigned 8-bit value, as the runtime converts it.
int ValorByteSinSigno(const QVariant &value)
{
    const int v = ValorByte(value);
    if (v < 0 || v > 255)
        throw HostError::overflow();
    return v;
}

// A yes/no field where an empty value counts as no.
bool Marcado(const QVariant &value)
{
    return !value.isNull() && ValorBooleano(value);
}

void CodificarElemento(Bloque &buffer, const Recordset &fila, int offset, int direccion)
{
    // The texts are padded to 20 characters before a send.
    CodificarTexto(buffer, fila, QStringLiteral("txtPunto"), offset, kLongitudTexto);
    buffer[offset + 20] = 0;
    buffer[offset + 21] = ValorByte(fila.Campo(QStringLiteral("Zona")));
    const int tipo = ValorByte(fila.Campo(QStringLiteral("Tipo")));
    if (tipo < -32768 || tipo > 32767)
        throw HostError::overflow();
    buffer[offset + 22] = TiposElemento::IndiceTipo(static_cast<std::int16_t>(tipo));
    buffer[offset + 23] = ValorByte(fila.Campo(QStringLiteral("Accion")));
    PalabraBloque(buffer, offset + 24, fila.Campo(QStringLiteral("evento")));

    if (direccion < kPrimerModulo) {
        buffer[offset + 26] = ValorByte(fila.Campo(QStringLiteral("pre_alarma")));
        buffer[offset + 27] = ValorByte(fila.Campo(QStringLiteral("Alarma")));
        buffer[offset + 28] = 0;
        // Bit 0 means evacuation, which only modules have.
        buffer[offset + 23] = ValorByte(fila.Campo(QStringLiteral("Accion"))) & 0xFE;
        return;
    }
    PalabraBloque(buffer, offset + 26, fila.Campo(QStringLiteral("Evento2")));
    // The byte is the manoeuvre less one, rounded only then (1.5 gives 0, 2.5 gives 2).
    buffer[offset + 28] = ValorByte(QVariant(ValorReal(fila.Campo(QStringLiteral("Esquema"))) - 1.0));
    int accion = ValorByteSinSigno(fila.Campo(QStringLiteral("Accion")));
    if (Marcado(fila.Campo(QStringLiteral("Con_Evacuacion"))))
        accion |= 0x01;
    else
        accion &= ~0x01;
    // Projects from before virtual outputs lack the field, and a value that reads as no
    // Boolean is no mark: their modules send bit 1 clear.
    bool virtual_ = false;
    if (fila.tieneCampo(QStringLiteral("SalidaVirtual"))) {
        try {
            virtual_ = Marcado(fila.Campo(QStringLiteral("SalidaVirtual")));
        } catch (const HostError &e) {
            if (e.number() != TypeMismatch)
                throw;
        }
    }
    if (virtual_)
        accion |= 0x02;
    else
        accion &= ~0x02;
    buffer[offset + 23] = accion;
}

void DecodificarElemento(Elemento &e, const DatosBloque &datos, int offset, int direccion)
{
    e.texto = datos.Texto(offset, kLongitudTexto);
    e.zona = datos.Byte(offset + 21);
    e.codigo = datos.Byte(offset + 22);
    e.accion = datos.Byte(offset + 23);
    e.evento = datos.Palabra(offset + 24);
    if (direccion < kPrimerModulo) {
        e.prealarma = datos.Byte(offset + 26);
        e.alarma = datos.Byte(offset + 27);
        e.reserva = datos.Byte(offset + 28);
        e.evento2 = 0;
        e.maniobra = 1;
        e.evacuacion = 0;
        return;
    }
    e.prealarma = 0;
    e.alarma = 0;
    e.reserva = 0;
    e.evento2 = datos.Palabra(offset + 26);
    e.maniobra = datos.Byte(offset + 28) + 1;
    if (e.maniobra > 255)
        throw HostError::overflow();
    e.evacuacion = (e.accion & 0x01) ? 1 : 0;
    e.salidaVirtual = (e.accion & 0x02) ? 1 : 0;
}


class SeccionLazo : public Seccion {
public:
    SeccionLazo(short lazo, bool modelo701) : lazo_(lazo), d_(disposicion(modelo701)) {}
    QString tabla() const override { return QStringLiteral("Elementos"); }
    QString consulta() const override { return kConsulta; }
    QVariantList parametros() const override { return {int(lazo_) + 1}; }
    int bloques() const override { return kDirecciones / d_.registros; }
    Selector selector(int b) const override
    {
        const int primera = b * d_.registros;
        return {kTipoLazo, lazo_, primera, primera + d_.registros - 1};
    }
    int registros(int) const override { return d_.registros; }
    Progreso progreso(int b) const override { return {kMaxPaquetes, static_cast<short>((b + 1) * d_.registros)}; }
    bool errorGenerico() const override { return true; }
    bool sinFila(int b, int k) const override { return direccion(b, k) == 0; }
    void asignar(const DatosBloque &datos, int b, int k, Recordset &filas) const override
    {
        Elemento e;
        DecodificarElemento(e, datos, k * d_.hueco, direccion(b, k));
        if (sinFila(b, k))
            return;
        std::int16_t tipo = static_cast<std::int16_t>(e.codigo);
        QString nombre;
        TiposElemento::NombreTipo(tipo, nombre);
        filas.Edit();
        filas.Asignar(QStringLiteral("txtPunto"), e.texto);
        filas.Asignar(QStringLiteral("Zona"), e.zona);
        filas.Asignar(QStringLiteral("Tipo"), tipo);
        filas.Asignar(QStringLiteral("TxtTipo"), nombre);
        filas.Asignar(QStringLiteral("evento"), e.evento);
        filas.Asignar(QStringLiteral("pre_alarma"), e.prealarma);
        filas.Asignar(QStringLiteral("Alarma"), e.alarma);
        filas.Asignar(QStringLiteral("Evento2"), e.evento2);
        filas.Asignar(QStringLiteral("Esquema"), e.maniobra);
        filas.Asignar(QStringLiteral("Accion"), e.accion);
        filas.Asignar(QStringLiteral("Con_Evacuacion"), e.evacuacion == 1);
        // Projects from before virtual outputs lack the field; the rest still stores.
        if (filas.tieneCampo(QStringLiteral("SalidaVirtual")))
            filas.Asignar(QStringLiteral("SalidaVirtual"), e.salidaVirtual == 1);
    }
    int longitud(int) const override { return kLongitudBloque; }
    int posicion(int, int k) const override { return 8 + k * d_.hueco; }
    void codificar(Bloque &buffer, int pos, const Recordset &fila, int b, int k) const override
    {
        // Address 0 and address 1 are both built from the first row.
        CodificarElemento(buffer, fila, pos, direccion(b, k));
    }

private:
    int direccion(int b, int k) const { return b * d_.registros + k; }

    short lazo_;
    Disposicion d_;
};
} // namespace

bool VrConf::DescargaLazos(short Lazo)
{
    return intercambio_.Leer(SeccionLazo(Lazo, esModelo701()));
}

bool VrConf::CargarLazos(short Lazo)
{
    return intercambio_.Escribir(SeccionLazo(Lazo, esModelo701()));
}

} // namespace linkor

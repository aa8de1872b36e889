/*
 * Runs the link to one panel and the working-copy database behind it, and carries out request and
 * reply exchanges with their retries. abrir makes the link from the current settings, dials when
 * asked and opens the database. cerrar closes both at once, or records the close while a call,
 * wait or progress handler is running, so that the outermost Llamada carries it out. LeerBloque
 * and EscribirBloque share one attempt shape: flush, send, then wait for a header the reply filter
 * accepts, and for a read, its data part.
 */
#include "Intercambio.h"

#include "Database.h"
#include "EventWait.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cmath>

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

Q_LOGGING_CATEGORY(lcEnlace, "varnel.link", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

namespace {
std::span<const std::uint8_t> span(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<std::size_t>(b.size())};
}

QByteArray bytes(std::span<const std::uint8_t> s)
{
    return QByteArray(reinterpret_cast<const char *>(s.data()), static_cast<qsizetype>(s.size()));
}

// Thrown out of a wait when the host closed the link meanwhile; the exchange ends with false.
struct CerradoEnEspera {};
} // namespace

bool esModelo701(const QVariant &nTipo)
{
    bool ok = false;
    const double v = nTipo.toDouble(&ok);
    return nTipo.isValid() && ok && v == 701.0;
}

const char *textoFallo(Fallo fallo)
{
    switch (fallo) {
    case Fallo::Ninguno: return "none";
    case Fallo::SinRespuesta: return "no reply";
    case Fallo::CrcCabecera: return "header CRC";
    case Fallo::CrcDatos: return "data CRC";
    case Fallo::DatosCortos: return "short data";
    case Fallo::TramaVieja: return "stale frame";
    case Fallo::EnlaceCerrado: return "link closed";
    case Fallo::ErrorPuerto: return "port error";
    }
    return "?";
}

// Marks the exchange as waiting: calls from the host are refused meanwhile, and a close
// asked for during the wait ends the exchange (and is carried out when the call ends).
class Intercambio::WaitScope {
public:
    // closedDuringWait clears waiting_ before the destructor does, since the wait is over. It then
    // reports the closePending_ flag that cerrar sets when it is called meanwhile.
    explicit WaitScope(Intercambio *c) : c_(c) { c_->waiting_ = true; }
    ~WaitScope() { c_->waiting_ = false; }
    // True when the host asked for a close during the wait; the exchange then stops.
    bool closedDuringWait()
    {
        c_->waiting_ = false;
        return c_->closePending_;
    }

private:
    Intercambio *c_;
};

Intercambio::Intercambio()
{
    connectionName_ = QStringLiteral("linkor-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
}

Intercambio::~Intercambio()
{
    cerrarAhora();
}

void Intercambio::guard() const
{
    // Calls that arrive from inside a wait's event loop or from the progress handler are refused
    // here with the busy HRESULT.
    if (waiting_ || raising_)
        throw HostError(kBusyHresult, HostError::Busy,
                        QStringLiteral("The control is busy with an exchange; call rejected"));
}

// ---- opening and closing --------------------------------------------------------

void Intercambio::abrir(const QString &baseDatos, const QByteArray &marcado)
{
    // closePending_ is cleared after Llamada is made. A close asked for before this opening
    // therefore does not undo it, while one asked for during the dial still does when the call
    // ends.
    Llamada llamada(this); // a dial waits, and the host may close meanwhile
    closePending_ = false;
    // A link still open, or connecting, refuses a second opening with its own error.
    const bool nuevo = !link_ || linkTcp_ != ajustes_.tcpIp || !link_->isOpenOrOpening();
    if (nuevo) {
        link_.reset();
        link_ = varnel::makeLink(ajustes_);
        linkTcp_ = ajustes_.tcpIp;
    }
    link_->open();
    // Dialling applies only to serial links. A failed dial closes the port, but the opening still
    // goes on to the database without throwing.
    if (!linkTcp_ && !marcado.isEmpty() && !marcar(marcado))
        link_->close();
    try {
        varnel::openWorkingCopyDatabase(baseDatos, connectionName_);
        baseAbierta_ = true;
    } catch (...) {
        // Leave nothing open that this opening opened.
        link_->close();
        throw;
    }
    secuencia_ = 0;
    filtro_.reiniciar();
    fallo_ = Fallo::Ninguno;
}

void Intercambio::cerrar()
{
    // During a wait, the progress event or any member call, the close is only recorded. It is
    // carried out by the outermost Llamada destructor.
    if (waiting_ || raising_ || llamadas_ > 0) {
        closePending_ = true;
        return;
    }
    cerrarAhora();
}

void Intercambio::cerrarAhora()
{
    closePending_ = false;
    if (baseAbierta_) {
        varnel::closeDatabase(connectionName_);
        baseAbierta_ = false;
    }
    if (link_)
        link_->close();
}

bool Intercambio::serieAbierta() const
{
    return link_ && !linkTcp_ && link_->isOpen();
}

varnel::Link *Intercambio::link() const
{
    // A link made for the other kind than the current settings counts as none, so switching tcpIp
    // between openings hides the old link until abrir replaces it.
    return link_ && linkTcp_ == ajustes_.tcpIp ? link_.get() : nullptr;
}

QSqlDatabase Intercambio::BaseDatos() const
{
    return baseAbierta_ ? QSqlDatabase::database(connectionName_, false) : QSqlDatabase();
}

bool Intercambio::marcar(const QByteArray &marcado)
{
    enviar(marcado);
    WaitScope scope(this);
    varnel::Link &l = *link_;
    varnel::EventWait(tiempos_.portadora).wakeOn(&l, &varnel::Link::stateChanged).until([&l] {
        return l.carrierDetect();
    });
    if (scope.closedDuringWait())
        return false;
    return l.carrierDetect();
}

// ---- sequence numbers -----------------------------------------------------------

short Intercambio::SiguienteSecuencia()
{
    ++secuencia_;
    // Example: after 255 the next number is 1. Since abrir sets secuencia_ to 0, the first number
    // after an opening is also 1.
    if (secuencia_ <= 0 || secuencia_ > 255)
        secuencia_ = 1;
    return secuencia_;
}

short Intercambio::NuevaSecuencia()
{
    const double r = QRandomGenerator::global()->generateDouble();
    // generateDouble is in [0,1), so 250*r rounds to 0..250 and the number lies in 1..251.
    secuencia_ = static_cast<short>(1 + std::nearbyint(250.0 * r));
    return secuencia_;
}

// ---- exchanges ------------------------------------------------------------------

varnel::Link &Intercambio::enlace() const
{
    varnel::Link *l = link();
    // Every exchange reaches the link through here, so a missing link, or one of the wrong kind,
    // becomes the PortNotOpen runtime error.
    if (!l)
        throw HostError::runtime(HostError::PortNotOpen, QStringLiteral("Port is not open"));
    return *l;
}

void Intercambio::enviar(const QByteArray &trama)
{
    qCDebug(lcEnlace).noquote() << "sent" << trama.toHex(' ');
    try {
        enlace().write(trama);
    } catch (const HostError &e) {
        fallo_ = Fallo::ErrorPuerto;
        qCDebug(lcEnlace).noquote() << "failed:" << textoFallo(fallo_) << e.description();
        throw;
    }
}

void Intercambio::fallo(Fallo causa, int intento)
{
    fallo_ = causa;
    qCDebug(lcEnlace).noquote() << "attempt" << intento + 1 << "of" << kIntentos << "failed:" << textoFallo(causa);
}

bool Intercambio::esperarConexion()
{
    // A serial link needs no connection wait. For TCP, the wait ends when the link is open or when
    // tiempos_.conexionTcp runs out.
    if (!ajustes_.tcpIp)
        return true;
    varnel::Link *l = link();
    WaitScope scope(this);
    varnel::EventWait espera(tiempos_.conexionTcp);
    if (l)
        espera.wakeOn(l, &varnel::Link::stateChanged);
    const bool up = espera.until([l] { return l && l->isOpen(); });
    if (scope.closedDuringWait())
        return false;
    return up;
}

bool Intercambio::esperarBytes(qint64 count, QDeadlineTimer plazo)
{
    varnel::Link &l = enlace();
    WaitScope scope(this);
    // The time left on the caller's deadline is used, so the header and any stale frame's data
    // within one attempt all share one plazo.
    const bool got = varnel::EventWait(static_cast<int>(plazo.remainingTime()))
                         .wakeOn(&l, &varnel::Link::readyRead)
                         .wakeOn(&l, &varnel::Link::stateChanged)
                         .until([&l, count] { return l.bytesAvailable() >= count; });
    // A close during the wait is thrown rather than returned, so it leaves esperarCabecera and the
    // attempt loop at once, and the exchange returns false.
    if (scope.closedDuringWait())
        throw CerradoEnEspera{};
    return got;
}

Intercambio::Llegada Intercambio::esperarCabecera(int secuencia, QDeadlineTimer plazo, Cabecera &recibida)
{
    // viejaDescartada_ lets the caller turn a time-out that followed a dropped frame into
    // TramaVieja instead of SinRespuesta.
    viejaDescartada_ = false;
    for (;;) {
        if (!esperarBytes(kLongitudCabecera, plazo))
            return Llegada::NadaATiempo;
        const QByteArray cabecera = enlace().read(kLongitudCabecera);
        qCDebug(lcEnlace).noquote() << "received header" << cabecera.toHex(' ');
        if (!ComprobarCabecera(recibida, span(cabecera)))
            return Llegada::CrcErroneo;
        // Byte 7 of the header carries the sequence number. An accepted frame is returned with its
        // data part still unread.
        if (!filtro_.descartar(recibida[7], secuencia))
            return Llegada::Respuesta;
        // A late or stray frame goes whole, its data part too; the wait goes on.
        viejaDescartada_ = true;
        // Byte 4 is the data length L. The stale frame's data is drained against the same
        // deadline, so the next header read starts at a frame boundary.
        const int l = recibida[4];
        if (!esperarBytes(l, plazo))
            return Llegada::NadaATiempo;
        const QByteArray resto = enlace().read(l);
        qCDebug(lcEnlace).noquote() << "dropped as stale: sequence" << recibida[7] << "awaited" << secuencia
                                    << "data" << resto.toHex(' ');
    }
}

bool Intercambio::LeerBloque(short sequence, QByteArray &data, short &length, short type, short parameter1,
                             short parameter2, short parameter3)
{
    guard();
    Llamada llamada(this);
    fallo_ = Fallo::Ninguno;
    // A close asked for earlier in the call, or a TCP link that never opens, fails at once without
    // using an attempt.
    if (closePending_ || !esperarConexion()) {
        fallo(Fallo::EnlaceCerrado, 0);
        return false;
    }
    short s = sequence;
    filtro_.numeroNuevo(s);
    int intento = 0;
    try {
        for (; intento < kIntentos; ++intento) {
            Cabecera header{}, request{};
            CrearCabecera(header, kOrigenPC, dirCentral_, kLongitudPeticion, modelo701_ ? kLeer701 : kLeer, s);
            CrearParametros(request, type, parameter1, parameter2, parameter3);
            enlace().flushInput();
            enviar(bytes(header) + bytes(request));

            Cabecera recibida{};
            const Llegada llegada = esperarCabecera(s, QDeadlineTimer(tiempos_.cabecera), recibida);
            if (llegada == Llegada::NadaATiempo) {
                // Each timed-out attempt adds one owed reply under s, so its late answer is
                // dropped if it comes while another number is awaited.
                filtro_.sinRespuesta(s);
                fallo(viejaDescartada_ ? Fallo::TramaVieja
                                       : enlace().isOpen() ? Fallo::SinRespuesta : Fallo::EnlaceCerrado,
                      intento);
                continue;
            }
            if (llegada == Llegada::CrcErroneo) {
                fallo(Fallo::CrcCabecera, intento);
                continue;
            }
            const int l = recibida[4];
            // The data part gets its own fresh deadline of tiempos_.datos, which starts once the
            // header has been accepted.
            if (!esperarBytes(l, QDeadlineTimer(tiempos_.datos))) {
                // the data part did not come in time
                fallo(enlace().isOpen() ? Fallo::DatosCortos : Fallo::EnlaceCerrado, intento);
                continue;
            }
            // Example: a header with L = 0 satisfies the wait for zero bytes at once. With nothing
            // buffered, the attempt fails and later attempts use a new random number.
            if (enlace().bytesAvailable() == 0) {
                // An empty reply (L = 0 and nothing behind it): start again from a fresh
                // sequence number.
                fallo(Fallo::DatosCortos, intento);
                s = NuevaSecuencia();
                filtro_.numeroNuevo(s);
                continue;
            }
            // Over TCP exactly L bytes are taken, leaving any following frame in the stream. A
            // serial read takes everything buffered, which ComprobarBloque then checks together
            // with L.
            const QByteArray part = ajustes_.tcpIp ? enlace().read(l) : enlace().readAll();
            qCDebug(lcEnlace).noquote() << "received data" << part.toHex(' ');
            if (ComprobarBloque(span(part), l)) {
                filtro_.aceptada(recibida[7], s);
                fallo_ = Fallo::Ninguno;
                data = part;
                length = static_cast<short>(l);
                return true;
            }
            // With L below 2 there is no room for the two CRC bytes, so the failure counts as
            // short data rather than a bad CRC.
            fallo(l < 2 ? Fallo::DatosCortos : Fallo::CrcDatos, intento);
        }
        return false;
    } catch (const CerradoEnEspera &) {
        // A link closed by the host during a wait ends the exchange quietly.
        fallo(Fallo::EnlaceCerrado, intento);
        return false;
    }
}

bool Intercambio::EscribirBloque(const Cabecera &header, const Bloque &block, short length)
{
    guard();
    Llamada llamada(this);
    fallo_ = Fallo::Ninguno;
    // Every value must be a byte before anything goes on the wire.
    const std::vector<std::uint8_t> cuerpo = BytesDeBloque(block, length);
    if (closePending_ || !esperarConexion()) {
        fallo(Fallo::EnlaceCerrado, 0);
        return false;
    }
    const QByteArray trama = bytes(header) + bytes(cuerpo);
    const int s = header[7];
    filtro_.numeroNuevo(s);
    int intento = 0;
    try {
        for (; intento < kIntentos; ++intento) {
            enlace().flushInput();
            enviar(trama);
            Cabecera recibida{};
            const Llegada llegada = esperarCabecera(s, QDeadlineTimer(tiempos_.cabecera), recibida);
            // A write needs only an accepted reply header. Any data part behind it is left in the
            // input, which the next attempt's flushInput clears.
            if (llegada == Llegada::Respuesta) {
                filtro_.aceptada(recibida[7], s);
                return true;
            }
            if (llegada == Llegada::NadaATiempo) {
                filtro_.sinRespuesta(s);
                fallo(viejaDescartada_ ? Fallo::TramaVieja
                                       : enlace().isOpen() ? Fallo::SinRespuesta : Fallo::EnlaceCerrado,
                      intento);
            } else {
                fallo(Fallo::CrcCabecera, intento);
            }
        }
        return false;
    } catch (const CerradoEnEspera &) {
        fallo(Fallo::EnlaceCerrado, intento);
        return false;
    }
}

bool Intercambio::RaisePaquetes(short Min, short Max, short Valor)
{
    bool cancel = false;
    // raising_ makes guard refuse host calls made from inside the handler. It is cleared on both
    // the normal path and the exception path.
    raising_ = true;
    try {
        if (progreso_)
            cancel = progreso_(Min, Max, Valor);
    } catch (...) {
        raising_ = false;
        throw;
    }
    raising_ = false;
    // The host closed the link from its handler: stop after this block. The close itself
    // waits for the end of the call.
    if (closePending_)
        cancel = true;
    return cancel;
}

} // namespace linkor

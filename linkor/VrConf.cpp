#include "VrConf.h"

#include "Database.h"
#include "EventWait.h"
#include "ModemDial.h"
#include "SerialLink.h"
#include "TcpLink.h"

#include <QRandomGenerator>

#include <cmath>

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

namespace {
constexpr int kModelo701 = 701;

std::span<const std::uint8_t> span(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<std::size_t>(b.size())};
}

QByteArray bytes(std::span<const std::uint8_t> s)
{
    return QByteArray(reinterpret_cast<const char *>(s.data()), static_cast<qsizetype>(s.size()));
}

// Saved values come back as whatever the store kept; convert them as the runtime would.
qint64 toInteger(const QVariant &v, qint64 low, qint64 high)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw HostError::runtime(13, QStringLiteral("Type mismatch"));
    const double r = std::nearbyint(d); // halves to even, as the runtime rounds
    if (r < double(low) || r > double(high))
        throw HostError::overflow();
    return static_cast<qint64>(r);
}

bool toBoolean(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toInteger(v, INT32_MIN, INT32_MAX) != 0;
}

short toShort(const QVariant &v)
{
    return static_cast<short>(toInteger(v, -32768, 32767));
}

// Thrown out of a wait when the host closed the link meanwhile; the exchange ends with false.
struct CerradoEnEspera {};
} // namespace

// Marks the control as waiting: calls from the host are refused meanwhile, and a close
// asked for during the wait ends the exchange (and is carried out when the call ends).
class VrConf::WaitScope {
public:
    explicit WaitScope(VrConf *c) : c_(c) { c_->waiting_ = true; }
    ~WaitScope() { c_->waiting_ = false; }
    // True when the host asked for a close during the wait; the exchange then stops.
    bool closedDuringWait()
    {
        c_->waiting_ = false;
        return c_->closePending_;
    }

private:
    VrConf *c_;
};

VrConf::VrConf(QObject *parent)
    : QObject(parent), cmConf_(new varnel::SerialLink(this)), netConf_(new varnel::TcpLink(this))
{
    // A new instance: the child links keep their design settings.
    netConf_->setRemoteHost(QStringLiteral("127.0.0.1"));
    netConf_->setRemotePort(1000);
    connectionName_ = QStringLiteral("linkor-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
}

VrConf::~VrConf()
{
    close();
}

void VrConf::guard() const
{
    if (waiting_ || raising_)
        throw HostError(kBusyHresult, HostError::Busy,
                        QStringLiteral("The control is busy with an exchange; call rejected"));
}

// ---- properties -----------------------------------------------------------------

bool VrConf::ConfOpen() const
{
    return cmConf_->isOpen();
}

void VrConf::setConfOpen(bool open)
{
    if (!open && (waiting_ || raising_ || llamadas_ > 0)) {
        closePending_ = true;
        return;
    }
    guard();
    if (open) {
        Llamada llamada(this); // a dial waits, and the host may close meanwhile
        this->open();
    } else {
        close();
    }
}

void VrConf::setDataBase(const QString &path)
{
    guard();
    dataBase_ = path;
    changed("DataBase");
}

void VrConf::setDirCentral(short address)
{
    guard();
    dirCentral_ = address;
    changed("DirCentral");
}

short VrConf::ConfPort() const
{
    return static_cast<short>(cmConf_->portNumber());
}

void VrConf::setConfPort(short port)
{
    guard();
    cmConf_->setPortNumber(port);
    changed("ConfPort");
}

void VrConf::setTcpIp(bool on)
{
    guard();
    tcpIp_ = on;
    changed("TcpIp");
}

QString VrConf::Ip() const
{
    return netConf_->remoteHost();
}

void VrConf::setIp(const QString &host)
{
    guard();
    netConf_->setRemoteHost(host);
    changed("Ip");
}

int VrConf::Port() const
{
    return netConf_->remotePort();
}

void VrConf::setPort(int port)
{
    guard();
    if (port < 0 || port > 65535)
        throw HostError::overflow();
    netConf_->setRemotePort(port);
    changed("Port");
}

void VrConf::setModem(bool on)
{
    guard();
    modem_ = on;
    changed("Modem");
}

void VrConf::setTelefono(const QString &number)
{
    guard();
    telefono_ = number;
    changed("Telefono");
}

void VrConf::setSeqAT(const QString &prefix)
{
    guard();
    seqAT_ = prefix;
    changed("SeqAT");
}

void VrConf::ReadProperties(const PropertyBag &bag)
{
    guard();
    cmConf_->setPortNumber(toShort(bag.ReadProperty(QStringLiteral("ConfPort"), 1)));
    dataBase_ = bag.ReadProperty(QStringLiteral("DataBase"), QString()).toString();
    dirCentral_ = toShort(bag.ReadProperty(QStringLiteral("DirCentral"), 1));
    tcpIp_ = toBoolean(bag.ReadProperty(QStringLiteral("TcpIp"), false));
    netConf_->setRemoteHost(bag.ReadProperty(QStringLiteral("Ip"), QString()).toString());
    netConf_->setRemotePort(static_cast<int>(toInteger(bag.ReadProperty(QStringLiteral("Port"), 0), 0, 65535)));
    modem_ = toBoolean(bag.ReadProperty(QStringLiteral("Modem"), false));
    telefono_ = bag.ReadProperty(QStringLiteral("Telefono"), QString()).toString();
    seqAT_ = bag.ReadProperty(QStringLiteral("SeqAT"), QStringLiteral("ATDT")).toString();
}

void VrConf::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("ConfPort"), int(ConfPort()), 1);
    bag.WriteProperty(QStringLiteral("DataBase"), dataBase_, QString());
    bag.WriteProperty(QStringLiteral("DirCentral"), int(dirCentral_), 1);
    bag.WriteProperty(QStringLiteral("TcpIp"), tcpIp_, false);
    bag.WriteProperty(QStringLiteral("Ip"), Ip(), QString());
    bag.WriteProperty(QStringLiteral("Port"), Port(), 0);
    bag.WriteProperty(QStringLiteral("Modem"), modem_, false);
    bag.WriteProperty(QStringLiteral("Telefono"), telefono_, QString());
    bag.WriteProperty(QStringLiteral("SeqAT"), seqAT_, QStringLiteral("ATDT"));
}

// ---- opening and closing --------------------------------------------------------

void VrConf::open()
{
    closePending_ = false;
    bool openedSerial = false;
    bool openedTcp = false;
    if (tcpIp_) {
        if (Port() == 0)
            throw HostError::runtime(HostError::InvalidArgument,
                                     QStringLiteral("Invalid argument: no TCP port is set"));
        netConf_->connectToHost();
        openedTcp = true;
    } else {
        // Checked before the port opens, so that nothing reaches a modem.
        if (modem_ && !varnel::isDialNumber(telefono_))
            throw HostError::runtime(HostError::InvalidPropertyValue,
                                     QStringLiteral("Invalid property value: Telefono"));
        if (modem_ && !varnel::isModemCommand(seqAT_))
            throw HostError::runtime(HostError::InvalidPropertyValue,
                                     QStringLiteral("Invalid property value: SeqAT"));
        cmConf_->open();
        openedSerial = true;
        if (modem_ && !MarcarModem()) {
            cmConf_->close();
            openedSerial = false;
        }
    }
    try {
        varnel::openExistingDatabase(dataBase_, connectionName_);
        baseAbierta_ = true;
    } catch (...) {
        // Leave nothing open that this opening opened.
        if (openedSerial)
            cmConf_->close();
        if (openedTcp)
            netConf_->close();
        throw;
    }
    secuencia_ = 0;
    filtro_.reiniciar();
}

void VrConf::close()
{
    closePending_ = false;
    if (baseAbierta_) {
        varnel::closeDatabase(connectionName_);
        baseAbierta_ = false;
    }
    if (cmConf_->isOpen())
        cmConf_->close();
    netConf_->close();
}

QSqlDatabase VrConf::BaseDatos() const
{
    return baseAbierta_ ? QSqlDatabase::database(connectionName_, false) : QSqlDatabase();
}

bool VrConf::MarcarModem()
{
    cmConf_->write(seqAT_.toLatin1() + telefono_.toLatin1() + '\r');
    WaitScope scope(this);
    varnel::EventWait(tiempos_.portadora).wakeOn(cmConf_, &varnel::Link::stateChanged).until([this] {
        return cmConf_->carrierDetect();
    });
    if (scope.closedDuringWait())
        return false;
    return cmConf_->carrierDetect();
}

// ---- sequence numbers -----------------------------------------------------------

short VrConf::SiguienteSecuencia()
{
    ++secuencia_;
    if (secuencia_ <= 0 || secuencia_ > 255)
        secuencia_ = 1;
    return secuencia_;
}

short VrConf::NuevaSecuencia()
{
    const double r = QRandomGenerator::global()->generateDouble();
    secuencia_ = static_cast<short>(1 + std::nearbyint(250.0 * r));
    return secuencia_;
}

// ---- exchanges ------------------------------------------------------------------

varnel::Link &VrConf::link() const
{
    if (tcpIp_)
        return *netConf_;
    return *cmConf_;
}

void VrConf::VaciarEntrada()
{
    link().flushInput();
}

void VrConf::EnviarPeticion(const Cabecera &header, const Cabecera &request)
{
    VaciarEntrada();
    link().write(bytes(header));
    link().write(bytes(request));
}

void VrConf::EnviarBloque(const Cabecera &header, const std::vector<std::uint8_t> &block)
{
    VaciarEntrada();
    varnel::Link &l = link();
    l.write(bytes(header));
    for (std::uint8_t b : block)
        l.write(QByteArray(1, static_cast<char>(b)));
}

bool VrConf::EsperarConexion()
{
    if (!tcpIp_)
        return true;
    WaitScope scope(this);
    const bool up = varnel::EventWait(tiempos_.conexionTcp)
                        .wakeOn(netConf_, &varnel::Link::stateChanged)
                        .until([this] { return netConf_->isConnected(); });
    if (scope.closedDuringWait())
        return false;
    return up;
}

bool VrConf::esperarBytes(qint64 count, QDeadlineTimer plazo)
{
    varnel::Link &l = link();
    WaitScope scope(this);
    const bool got = varnel::EventWait(static_cast<int>(plazo.remainingTime()))
                         .wakeOn(&l, &varnel::Link::readyRead)
                         .wakeOn(&l, &varnel::Link::stateChanged)
                         .until([&l, count] { return l.bytesAvailable() >= count; });
    if (scope.closedDuringWait())
        throw CerradoEnEspera{};
    return got;
}

VrConf::Llegada VrConf::esperarCabecera(int secuencia, QDeadlineTimer plazo, Cabecera &recibida)
{
    for (;;) {
        if (!esperarBytes(kLongitudCabecera, plazo))
            return Llegada::NadaATiempo;
        if (!ComprobarCabecera(recibida, span(link().read(kLongitudCabecera))))
            return Llegada::CrcErroneo;
        if (!filtro_.descartar(recibida[7], secuencia))
            return Llegada::Respuesta;
        // A late or stray frame goes whole, its data part too; the wait goes on.
        const int l = recibida[4];
        if (!esperarBytes(l, plazo))
            return Llegada::NadaATiempo;
        link().read(l);
    }
}

bool VrConf::LeerBloque(short sequence, QByteArray &data, short &length, short type, short parameter1,
                        short parameter2, short parameter3)
{
    guard();
    Llamada llamada(this);
    if (closePending_)
        return false;
    if (!EsperarConexion())
        return false;
    short s = sequence;
    filtro_.numeroNuevo(s);
    try {
        for (int intentos = 0; intentos < kIntentos; ++intentos) {
            Cabecera header{}, request{};
            const int command = nTipo_.isValid() && nTipo_.toInt() == kModelo701 ? kLeer701 : kLeer;
            CrearCabecera(header, kOrigenPC, dirCentral_, kLongitudPeticion, command, s);
            CrearParametros(request, type, parameter1, parameter2, parameter3);
            EnviarPeticion(header, request);

            Cabecera recibida{};
            const Llegada llegada = esperarCabecera(s, QDeadlineTimer(tiempos_.cabecera), recibida);
            if (llegada == Llegada::NadaATiempo)
                filtro_.sinRespuesta(s);
            if (llegada != Llegada::Respuesta)
                continue;
            const int l = recibida[4];
            if (!esperarBytes(l, QDeadlineTimer(tiempos_.datos)))
                continue; // the data part did not come in time
            if (link().bytesAvailable() == 0) {
                // An empty reply (L = 0 and nothing behind it): start again from a fresh
                // sequence number.
                s = NuevaSecuencia();
                filtro_.numeroNuevo(s);
                continue;
            }
            const QByteArray part = tcpIp_ ? link().read(l) : link().readAll();
            if (ComprobarBloque(span(part), l)) {
                filtro_.aceptada(recibida[7], s);
                data = part;
                length = static_cast<short>(l);
                return true;
            }
        }
        return false;
    } catch (const CerradoEnEspera &) {
        // A link closed by the host during a wait ends the exchange quietly.
        return false;
    }
}

bool VrConf::EscribirBloque(const Cabecera &header, const Bloque &block, short length)
{
    guard();
    Llamada llamada(this);
    // Every value must be a byte before anything goes on the wire.
    const std::vector<std::uint8_t> wire = BytesDeBloque(block, length);
    if (closePending_)
        return false;
    if (!EsperarConexion())
        return false;
    const int s = header[7];
    filtro_.numeroNuevo(s);
    try {
        for (int intentos = 0; intentos < kIntentos; ++intentos) {
            EnviarBloque(header, wire);
            Cabecera recibida{};
            const Llegada llegada = esperarCabecera(s, QDeadlineTimer(tiempos_.cabecera), recibida);
            if (llegada == Llegada::NadaATiempo)
                filtro_.sinRespuesta(s);
            if (llegada == Llegada::Respuesta) {
                filtro_.aceptada(recibida[7], s);
                return true;
            }
        }
        return false;
    } catch (const CerradoEnEspera &) {
        return false;
    }
}

bool VrConf::RaisePaquetes(short Min, short Max, short Valor)
{
    bool cancel = false;
    raising_ = true;
    try {
        emit Paquetes(Min, Max, Valor, cancel);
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

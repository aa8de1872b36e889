/*
 * The VrConf control's connection properties, their saved form, the opening of the link and the
 * reading of the panel's model text. Every property put and every call to the panel first runs
 * guard(), then stores into the Intercambio's settings or the control's own fields and emits
 * PropertyChanged through changed(). open() checks the chosen transport and builds a modem dial
 * string before handing the database path to the link. The model read fetches block 255, turns it
 * into an 80-character text, takes the version and model number from it and stores them with
 * setModelo(), which also sets the link's 701 flag.
 */
#include "VrConf.h"

#include <QRegularExpression>

#include <cmath>

namespace linkor {

using namespace comunicaciones;
using varnel::HostError;

namespace {
// kBloqueModelo is the block type requested for the model text, kLongitudCadena that text's fixed
// length, and kSerie the marker the model digits follow.
constexpr int kBloqueModelo = 255;
constexpr int kLongitudCadena = 80;
const QString kSerie = QStringLiteral("Norix-");

// Saved values come back as whatever the store kept; convert them as the runtime would.
qint64 toInteger(const QVariant &v, qint64 low, qint64 high)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Any value that has no numeric reading is error 13, before any range check.
    if (!ok)
        throw HostError::runtime(13, QStringLiteral("Type mismatch"));
    const double r = std::nearbyint(d); // halves to even, as the runtime rounds
    // The range is checked after rounding, so 32767.4 passes as a short but 32767.5 rounds to
    // 32768 and is Overflow.
    if (r < double(low) || r > double(high))
        throw HostError::overflow();
    return static_cast<qint64>(r);
}

bool toBoolean(const QVariant &v)
{
    // Only the texts true and false, in any case and with blanks around them, are read as words.
    // Any other value, a text included, must read as a number, and anything but 0 is true.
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
    // Saved shorts outside -32768..32767 throw Overflow instead of wrapping.
    return static_cast<short>(toInteger(v, -32768, 32767));
}

// What a modem may be asked to dial, and a command line without line ends.
bool validPhoneNumber(const QString &s)
{
    // The whole text must match: digits, * # + comma, the capitals W P T, parentheses, hyphen and
    // blank. Lower-case letters and line ends fail, and an empty text passes.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9*#+,WPT()\\- ]*")));
    return re.match(s).hasMatch();
}

bool validAtPrefix(const QString &s)
{
    // Only printable ASCII is allowed, so CR and LF cannot end the prefix early. An empty prefix
    // passes.
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// A plain decimal number with blanks around it. The text's NUL padding counts as blanks,
// so model digits at the very end of the text still read.
bool numeroDecimal(QString s, double &value)
{
    s.replace(QChar(0), QLatin1Char(' '));
    // Only digits with at most one point, or a point followed by digits, with blanks around them,
    // match: " 2.16" and "701 " read, "2.1a" does not.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(" *([0-9]+\\.?[0-9]*|\\.[0-9]+) *")));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    value = m.captured(1).toDouble(&ok); // QString::toDouble always reads '.' as the point
    return ok;
}

QVariant numero(double v)
{
    // A whole value within int range comes back as an int, so model 701 is the int 701. A value
    // with a fraction stays a double.
    if (v == std::floor(v) && std::fabs(v) < 2147483647.0)
        return QVariant(static_cast<int>(v));
    return QVariant(v);
}

// Mid() of the runtime: 1-based start, fewer characters at the end; a start before 1 is an error.
QString mid(const QString &s, int start, int n)
{
    if (start < 1)
        throw HostError::runtime(5, QStringLiteral("Invalid procedure call or argument"));
    // QString::mid gives an empty text for a start past the end, so only a start before 1 is an
    // error.
    return s.mid(start - 1, n);
}
} // namespace

VrConf::VrConf(QObject *parent) : QObject(parent)
{
    // A new instance: the link keeps its design settings.
    intercambio_.ajustes().ip = QStringLiteral("127.0.0.1");
    intercambio_.ajustes().port = 1000;
    // The exchange layer's progress callback raises Paquetes. A handler sets Cancel through the
    // reference, and the returned flag tells the exchange layer to stop.
    intercambio_.setProgreso([this](short min, short max, short valor) {
        bool cancel = false;
        emit Paquetes(min, max, valor, cancel);
        return cancel;
    });
}

VrConf::~VrConf() = default;

// ---- properties -----------------------------------------------------------------

bool VrConf::ConfOpen() const
{
    return intercambio_.serieAbierta();
}

void VrConf::setConfOpen(bool open)
{
    // Closing skips guard(), so a host may close from inside a wait or the progress event. Only
    // opening is guarded.
    if (!open) {
        intercambio_.cerrar(); // during a call, when it ends
        return;
    }
    guard();
    this->open();
}

void VrConf::setDataBase(const QString &path)
{
    guard();
    // The path is only stored. open() hands it to the link.
    dataBase_ = path;
    changed("DataBase");
}

void VrConf::setDirCentral(short address)
{
    guard();
    intercambio_.setDirCentral(address);
    changed("DirCentral");
}

short VrConf::ConfPort() const
{
    return static_cast<short>(intercambio_.ajustes().confPort);
}

namespace {
void comprobarPuerto(const Intercambio &intercambio, int port)
{
    // The range is checked before the open state, so a bad number while the port is open reports
    // InvalidPortNumber.
    if (port < 1 || port > 255)
        throw HostError::runtime(HostError::InvalidPortNumber, QStringLiteral("Invalid port number"));
    if (intercambio.serieAbierta())
        throw HostError::runtime(HostError::PortAlreadyOpen, QStringLiteral("Port already open"));
}
} // namespace

void VrConf::setConfPort(short port)
{
    guard();
    comprobarPuerto(intercambio_, port);
    // The value is stored only after both checks pass, so a refused port keeps the earlier one.
    intercambio_.ajustes().confPort = port;
    changed("ConfPort");
}

void VrConf::setTcpIp(bool on)
{
    guard();
    // No check is made here. open() reads TcpIp() to choose the transport.
    intercambio_.ajustes().tcpIp = on;
    changed("TcpIp");
}

QString VrConf::Ip() const
{
    return intercambio_.ajustes().ip;
}

void VrConf::setIp(const QString &host)
{
    guard();
    intercambio_.ajustes().ip = host;
    changed("Ip");
}

int VrConf::Port() const
{
    return intercambio_.ajustes().port;
}

void VrConf::setPort(int port)
{
    guard();
    // Port is checked here while TcpIp is not. 0 stays allowed and means not set, which open()
    // refuses for TCP.
    if (port < 0 || port > 65535)
        throw HostError::overflow();
    intercambio_.ajustes().port = port;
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
    // The port is read and checked before anything else is assigned, so a refused saved port
    // leaves every property as it was. A later conversion that throws leaves the fields before it
    // already set.
    const short port = toShort(bag.ReadProperty(QStringLiteral("ConfPort"), 1));
    comprobarPuerto(intercambio_, port);
    varnel::LinkSettings &ajustes = intercambio_.ajustes();
    ajustes.confPort = port;
    dataBase_ = bag.ReadProperty(QStringLiteral("DataBase"), QString()).toString();
    intercambio_.setDirCentral(toShort(bag.ReadProperty(QStringLiteral("DirCentral"), 1)));
    ajustes.tcpIp = toBoolean(bag.ReadProperty(QStringLiteral("TcpIp"), false));
    ajustes.ip = bag.ReadProperty(QStringLiteral("Ip"), QString()).toString();
    // A saved Port outside 0..65535 throws Overflow, the same range as setPort.
    ajustes.port = static_cast<int>(toInteger(bag.ReadProperty(QStringLiteral("Port"), 0), 0, 65535));
    modem_ = toBoolean(bag.ReadProperty(QStringLiteral("Modem"), false));
    telefono_ = bag.ReadProperty(QStringLiteral("Telefono"), QString()).toString();
    // The keys and defaults are the same as in WriteProperties, so a write followed by a read
    // restores the same values.
    seqAT_ = bag.ReadProperty(QStringLiteral("SeqAT"), QStringLiteral("ATDT")).toString();
}

void VrConf::WriteProperties(PropertyBag &bag) const
{
    // No guard() is run, since nothing here changes the control or the link.
    bag.WriteProperty(QStringLiteral("ConfPort"), int(ConfPort()), 1);
    bag.WriteProperty(QStringLiteral("DataBase"), dataBase_, QString());
    bag.WriteProperty(QStringLiteral("DirCentral"), int(DirCentral()), 1);
    bag.WriteProperty(QStringLiteral("TcpIp"), TcpIp(), false);
    bag.WriteProperty(QStringLiteral("Ip"), Ip(), QString());
    bag.WriteProperty(QStringLiteral("Port"), Port(), 0);
    bag.WriteProperty(QStringLiteral("Modem"), modem_, false);
    bag.WriteProperty(QStringLiteral("Telefono"), telefono_, QString());
    bag.WriteProperty(QStringLiteral("SeqAT"), seqAT_, QStringLiteral("ATDT"));
}

// ---- opening --------------------------------------------------------------------

void VrConf::open()
{
    // The dial string stays empty for TCP and for a plain serial line. For a modem it is SeqAT,
    // then Telefono, then CR: "ATDT" and "123" give "ATDT123\r".
    QByteArray marcado;
    if (TcpIp()) {
        // Port 0 means not set, so TCP cannot open without a port.
        if (Port() == 0)
            throw HostError::runtime(HostError::InvalidArgument,
                                     QStringLiteral("Invalid argument: no TCP port is set"));
    } else if (modem_) {
        // Checked before the port opens, so that nothing reaches a modem.
        if (!validPhoneNumber(telefono_))
            throw HostError::runtime(HostError::InvalidPropertyValue,
                                     QStringLiteral("Invalid property value: Telefono"));
        if (!validAtPrefix(seqAT_))
            throw HostError::runtime(HostError::InvalidPropertyValue,
                                     QStringLiteral("Invalid property value: SeqAT"));
        // Both texts were already held to ASCII, so toLatin1 loses nothing.
        marcado = seqAT_.toLatin1() + telefono_.toLatin1() + '\r';
    }
    intercambio_.abrir(dataBase_, marcado);
}

// ---- the panel's model ----------------------------------------------------------

void VrConf::setModelo(const QVariant &nTipo, const QVariant &nVers)
{
    nTipo_ = nTipo;
    nVers_ = nVers;
    // The link's 701 flag follows each stored model.
    intercambio_.setModelo701(linkor::esModelo701(nTipo));
}

bool VrConf::esModelo701() const
{
    return linkor::esModelo701(nTipo_);
}

bool VrConf::leerModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo, bool digitosVersion)
{
    guard();
    QByteArray data;
    short length = 0;
    // A failed exchange returns false before any output or stored model changes.
    if (!intercambio_.LeerBloque(intercambio_.SiguienteSecuencia(), data, length, kBloqueModelo, 0, 0, 0))
        return false;
    const DatosBloque datos(data, length);
    // A reply longer than 80 bytes throws before Cadena is touched.
    if (datos.size() > kLongitudCadena)
        throw HostError::runtime(DatosBloque::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    QString texto(kLongitudCadena, QChar(0));
    for (int i = 0; i < datos.size(); ++i)
        texto[i] = CaracterPanel(datos.Byte(i));
    Cadena = texto;

    // p is the 1-based position of the first point, and 0 when there is none. In "Norix-701 2.16"
    // the point is the 12th character.
    const int p = int(texto.indexOf(QLatin1Char('.'))) + 1;
    double version = 1.9;
    double v = 0;
    // A point before the third character, or no point at all, gives mid() a start below 1 and
    // throws error 5. It does not fall back to 1.9. For "Norix-701 2.16", the first way reads "
    // 2.16" from position 10 and the second reads "2" + "16" = 216, which becomes 2.16.
    if (!digitosVersion) {
        // the five characters from two before the point
        if (numeroDecimal(mid(texto, p - 2, 5), v))
            version = v;
    } else {
        // the digit before the point and the two after it, in hundredths
        if (numeroDecimal(mid(texto, p - 1, 1) + mid(texto, p + 1, 2), v))
            version = v / 100.0;
    }
    // Without the marker q is 0, and the four characters from position 6 are read instead. With
    // the marker first, "701 " reads as the int 701.
    const int q = int(texto.indexOf(kSerie)) + 1;
    // 700 and 1.9 are kept when the text gives no number.
    QVariant modelo = 700;
    if (numeroDecimal(mid(texto, q + int(kSerie.size()), 4), v))
        modelo = numero(v);

    // The stored model changes only after a successful read.
    setModelo(modelo, QVariant(version));
    NVers = QVariant(version);
    NTipo = modelo;
    return true;
}

bool VrConf::DescargaModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo)
{
    // DescargaModelo takes the version as written. For a text ending in "2.1", the five characters
    // around the point give 2.1.
    return leerModelo(Cadena, NVers, NTipo, false);
}

bool VrConf::GetVersionStringEx(QString &Cadena, QVariant &NVers, QVariant &NTipo)
{
    // GetVersionStringEx reads the digits as hundredths. The same text ending in "2.1" gives "2" +
    // "1 " = 21, so 0.21.
    return leerModelo(Cadena, NVers, NTipo, true);
}

} // namespace linkor

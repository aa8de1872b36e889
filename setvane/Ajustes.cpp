/*
 * Reads and writes the program's settings in a QSettings section, and maps a language index onto
 * the language table. `leerAjustes` reads nine keys, writes the default back for any key that is
 * missing, and parses the numeric ones through helpers that reject text that does not parse,
 * values that are not finite, and values out of range. A value that is rejected leaves the
 * matching field as it was. Saving is split in two: `guardarAjustesConexion` writes every key
 * except the language, which `guardarIdioma` writes alone. `ajustes()` hands out one shared static
 * instance.
 */
#include "Ajustes.h"

#include "Numero.h"
#include "QtTranslations.h"
#include "SettingsStore.h"
#include "StringTable.h"

#include <cmath>
#include <limits>

namespace setvane {

namespace {

const QString kCentral = QStringLiteral("Central");
const QString kPuerto = QStringLiteral("Puerto");
const QString kTcpIp = QStringLiteral("TcpIp");
const QString kIp = QStringLiteral("Ip");
const QString kIpPort = QStringLiteral("IpPort");
const QString kIdioma = QStringLiteral("Idioma");
const QString kTelefono = QStringLiteral("Telefono");
const QString kAT = QStringLiteral("AT");
const QString kModem = QStringLiteral("Modem");

std::optional<double> aNumero(const QString &texto)
{
    const auto d = varnel::leerNumero(QStringView(texto));
    // Infinities and NaN count as no number, so none of the converters below ever sees them.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return d;
}

} // namespace

Ajustes &ajustes()
{
    static Ajustes valores;
    return valores;
}

std::optional<qint16> aEntero(const QString &texto)
{
    const auto d = aNumero(texto);
    if (!d)
        return std::nullopt;
    const double r = std::nearbyint(*d); // the default rounding mode sends halves to even
    // "2.5" gives 2, "3.5" gives 4, and "32767.6" rounds to 32768, which is out of range and
    // yields no value.
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(r);
}

std::optional<quint16> aPuertoTcp(const QString &texto)
{
    const auto d = aNumero(texto);
    if (!d)
        return std::nullopt;
    const double r = std::nearbyint(*d);
    // "-0.4" rounds to -0, which is not below 0, so it gives port 0; "65535.6" rounds to 65536 and
    // is refused.
    if (r < 0 || r > std::numeric_limits<quint16>::max())
        return std::nullopt;
    return static_cast<quint16>(r);
}

std::optional<bool> aBooleano(const QString &texto)
{
    const auto d = aNumero(texto);
    if (!d)
        return std::nullopt;
    // Only a value equal to 1 is true: "2" gives false rather than no value, and "abc" gives no
    // value.
    return *d == 1.0;
}

int leerAjustes(QSettings &store, Ajustes &valores)
{
    // A key's name, its default, and the text read for it. The stored text is the missing-marker
    // when the key is absent.
    struct Clave {
        const QString &nombre;
        QString porDefecto;
        QString leido;
    };
    std::array<Clave, 9> claves = {{
        {kCentral, QStringLiteral("1"), {}},
        {kPuerto, QStringLiteral("1"), {}},
        {kTcpIp, QStringLiteral("0"), {}},
        {kIp, QStringLiteral("0.0.0.0"), {}},
        {kIpPort, QStringLiteral("0"), {}},
        {kIdioma, QString::number(kEnglish), {}},
        {kTelefono, QString(), {}},
        {kAT, QStringLiteral("ATDT"), {}},
        {kModem, QStringLiteral("0"), {}},
    }};
    // A stored value whose text equals the marker is treated the same as an absent key.
    const QString faltante = QLatin1String(kFaltante);
    for (Clave &c : claves)
        c.leido = store.value(c.nombre, faltante).toString();

    // Writes the default back to the store the first time a missing key is taken, so the next read
    // finds it.
    auto tomar = [&](Clave &c) -> const QString & {
        if (c.leido == faltante) {
            store.setValue(c.nombre, c.porDefecto);
            c.leido = c.porDefecto;
        }
        return c.leido;
    };
    auto entero = [](const QString &t, qint16 &destino) {
        if (const auto v = aEntero(t))
            destino = *v;
    };
    auto booleano = [](const QString &t, bool &destino) {
        if (const auto v = aBooleano(t))
            destino = *v;
    };

    // The language starts as the current one and changes only if the stored value parses as an
    // integer.
    int idioma = Idioma();
    // Every key goes through `tomar`, so every missing key gets its default written even when
    // parsing it fails afterwards. Ip, Telefono and AT are taken as text without any check.
    entero(tomar(claves[0]), valores.Central);
    entero(tomar(claves[1]), valores.Puerto);
    booleano(tomar(claves[2]), valores.TcpIp);
    valores.Ip = tomar(claves[3]);
    if (const auto v = aPuertoTcp(tomar(claves[4])))
        valores.IpPort = *v;
    if (const auto v = aEntero(tomar(claves[5])))
        idioma = *v;
    valores.Telefono = tomar(claves[6]);
    valores.AT = tomar(claves[7]);
    booleano(tomar(claves[8]), valores.Modem);
    return idioma;
}

void guardarAjustesConexion(QSettings &store, const Ajustes &valores)
{
    // Writes "1" and "0", the forms that `aBooleano` reads back as true and false.
    auto bandera = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    store.setValue(kCentral, QString::number(valores.Central));
    store.setValue(kPuerto, QString::number(valores.Puerto));
    store.setValue(kTcpIp, bandera(valores.TcpIp));
    store.setValue(kIp, valores.Ip);
    store.setValue(kIpPort, QString::number(valores.IpPort));
    store.setValue(kTelefono, valores.Telefono);
    store.setValue(kAT, valores.AT);
    store.setValue(kModem, bandera(valores.Modem));
}

void guardarIdioma(QSettings &store, int indice)
{
    store.setValue(kIdioma, QString::number(indice));
}

std::unique_ptr<QSettings> abrirSeccion()
{
    return varnel::openAppSection(QLatin1String(kAplicacion), QLatin1String(kSeccion));
}

bool idiomaValido(int indice)
{
    return indice >= 0 && indice < int(kIdiomas.size());
}

// An index out of range, such as -1, falls back to kEnglish, so the two functions below never
// index past `kIdiomas`.
int idiomaMostrado(int indice)
{
    return idiomaValido(indice) ? indice : int(kEnglish);
}

int codePageDeIdioma(int indice)
{
    return kIdiomas[std::size_t(idiomaMostrado(indice))].codePage;
}

void traducirQt(int indice)
{
    varnel::installQtTranslations(QLatin1String(kIdiomas[std::size_t(idiomaMostrado(indice))].qtLocale));
}

} // namespace setvane

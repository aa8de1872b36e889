/*
 * Checks one edited cell of a loop row and rewrites the rest of that row so the fields stay
 * consistent. comprobarCeldaLazo picks a handler by field name, compared case-insensitively. The
 * handler may adjust the cell's new value, refuse it with a message, fill in other fields of the
 * row, or queue work to run when the row is saved. The converted columns are maintained only when
 * convertidos holds, that is, outside the module grid and from schema version 1 on. Two SQL
 * helpers cover manoeuvres: one clears a manoeuvre's modes and one finds the lowest unused
 * manoeuvre.
 */
#include "ValidacionLazos.h"

#include "Numero.h"
#include "UmbralesDetector.h"

#include <QSqlQuery>
#include <algorithm>

namespace setvane {

namespace U = UmbralesDetector;

namespace {

const QString kTipo = QStringLiteral("Tipo");
const QString kDireccion = QStringLiteral("Direccion");
const QString kPre = QStringLiteral("Pre_alarma");
const QString kAl = QStringLiteral("Alarma");
const QString kPreRango = QStringLiteral("PrealarmRange");
const QString kAlRango = QStringLiteral("AlarmRange");
const QString kCPre = QStringLiteral("ConvertedPrealarm");
const QString kCAl = QStringLiteral("ConvertedAlarm");
const QString kCPreRango = QStringLiteral("ConvertedPrealarmRange");
const QString kCAlRango = QStringLiteral("ConvertedAlarmRange");
const QString kEsquema = QStringLiteral("Esquema");

// Narrows a value to the 16-bit type that UmbralesDetector takes by clamping it. For example,
// 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t a16(qint64 v)
{
    return std::int16_t(std::clamp<qint64>(v, -32768, 32767));
}

// A value that is not a number reads as 0. An empty Tipo therefore counts as 0, which is no
// detector and passes both address checks.
qint64 entero(const QVariant &v)
{
    const auto n = varnel::leerNumero(v);
    return n ? varnel::enteroMasCercano(*n) : 0;
}

bool convertidos(const ReglaLazo &regla)
{
    return !regla.modulos && regla.version >= 1;
}

// A typed threshold: no number gives the default; above the maximum the maximum, then below
// the minimum the minimum.
qint64 acotar(const QVariant &valor, qint64 porDefecto, qint64 minimo, qint64 maximo)
{
    // The maximum is applied before the minimum. If a type's minimum were above its maximum, the
    // result would be the minimum. For example, with limits 10..100, 150 gives 100, 3 gives 10,
    // and text gives porDefecto.
    const auto n = varnel::leerNumero(valor);
    if (!n)
        return porDefecto;
    double v = *n;
    if (v > double(maximo))
        v = double(maximo);
    if (v < double(minimo))
        v = double(minimo);
    return varnel::enteroMasCercano(v);
}

// Equal values are allowed; a pre-alarm above the alarm goes just below it.
qint64 ordenar(qint64 pre, qint64 al)
{
    // The alarm is taken as it stands and only the pre-alarm moves. For example, pre 60 with al 50
    // gives 49, and 50 with 50 stays 50. An alarm below 1 leaves pre unchanged, so pre 60 with al
    // 0 gives 60.
    return pre > al && al >= 1 ? al - 1 : pre;
}

EfectoLazo comprobarTipo(CambioCelda &c, const ReglaLazo &regla)
{
    EfectoLazo efecto;
    const qint64 direccion = entero(c.fila.value(kDireccion));
    const qint64 t = entero(c.nuevo);
    // The new value is stored back as a whole number, so "12.6" is written as 13.
    c.nuevo = t;
    // An address below kPrimeraDireccionModulo holds a sensor, so types 40 and up are refused.
    // From that address on, types 1..39 are refused but 0 is accepted. A refusal returns an empty
    // effect, so the grid's locking is left as it was.
    if (direccion < kPrimeraDireccionModulo && t >= 40) {
        c.mensaje = kStrEsModulo;
        c.cancelar = true;
        return efecto;
    }
    if (direccion >= kPrimeraDireccionModulo && t > 0 && t < 40) {
        c.mensaje = kStrEsSensor;
        c.cancelar = true;
        return efecto;
    }
    const std::int16_t tipo = a16(t);
    // A detector type gets its default thresholds and has them unlocked. Any other type has the
    // thresholds zeroed and locked. The range texts and converted values are filled or cleared to
    // match, but only when convertidos holds.
    if (esTipoDetector(t)) {
        const std::int16_t pre = U::PrealarmaPorDefecto(tipo);
        const std::int16_t al = U::AlarmaPorDefecto(tipo);
        c.fila[kPre] = pre;
        c.fila[kAl] = al;
        efecto.bloquearUmbrales = false;
        if (convertidos(regla)) {
            c.fila[kAlRango] = U::TextoRango(U::LimiteAlarma(tipo, U::kRangoBajo), al, U::LimiteAlarma(tipo, U::kRangoAlto));
            c.fila[kPreRango] =
                U::TextoRango(U::LimitePrealarma(tipo, U::kRangoBajo), pre, U::LimitePrealarma(tipo, U::kRangoAlto));
            c.fila[kCPre] = U::ConvertirUmbral(tipo, pre);
            c.fila[kCAl] = U::ConvertirUmbral(tipo, al);
            c.fila[kCPreRango] = U::RangoPrealarmaConvertido(tipo);
            c.fila[kCAlRango] = U::RangoAlarmaConvertido(tipo);
        }
    } else {
        c.fila[kAl] = 0;
        c.fila[kPre] = 0;
        efecto.bloquearUmbrales = true;
        if (convertidos(regla)) {
            c.fila[kAlRango] = QString();
            c.fila[kPreRango] = QString();
            c.fila[kCPre] = 0;
            c.fila[kCAl] = 0;
            c.fila[kCPreRango] = QString();
            c.fila[kCAlRango] = QString();
        }
    }
    if (regla.modulos) {
        // maniobraLibre is called only when one was supplied. Without a free manoeuvre the row
        // gets kManiobraSinLibre, and nothing is queued for the save.
        if (t == kTipoExtincion) {
            const std::optional<int> libre = regla.maniobraLibre ? regla.maniobraLibre() : std::nullopt;
            const int m = libre.value_or(kManiobraSinLibre);
            if (libre) {
                // The queued action runs at save time against the save's database. It clears Modo
                // for every Maniobras row of the chosen manoeuvre.
                c.alGuardar.append([m](QSqlDatabase &db, QSqlError &error) {
                    return anularModosManiobra(db, m, error);
                });
            }
            // In the row itself, so that the row's write carries it.
            c.fila[kEsquema] = m;
        } else {
            c.fila[kEsquema] = kManiobraModulo;
        }
    }
    return efecto;
}

void comprobarUmbral(CambioCelda &c, const ReglaLazo &regla)
{
    // Only the edited threshold is bounded by the type's limits; the other one is read as stored.
    // For example, lowering the alarm to 40 while pre is 60 rewrites pre in the row to 39.
    const std::int16_t tipo = a16(entero(c.fila.value(kTipo)));
    const bool esAlarma = c.campo.compare(kAl, Qt::CaseInsensitive) == 0;
    qint64 pre = entero(c.fila.value(kPre));
    qint64 al = entero(c.fila.value(kAl));
    if (esAlarma)
        al = acotar(c.nuevo, U::AlarmaPorDefecto(tipo), U::LimiteAlarma(tipo, U::kMinimo),
                    U::LimiteAlarma(tipo, U::kMaximo));
    else
        pre = acotar(c.nuevo, U::PrealarmaPorDefecto(tipo), U::LimitePrealarma(tipo, U::kMinimo),
                     U::LimitePrealarma(tipo, U::kMaximo));
    pre = ordenar(pre, al);
    c.nuevo = esAlarma ? al : pre;
    c.fila[kPre] = pre;
    c.fila[kAl] = al;
    if (convertidos(regla)) {
        // The converted columns are recomputed from the stored values, so they follow both the
        // edit and any move that ordenar made.
        c.fila[kCAl] = U::ConvertirUmbral(tipo, a16(al));
        c.fila[kCPre] = U::ConvertirUmbral(tipo, a16(pre));
    }
}

void comprobarConvertido(CambioCelda &c)
{
    const std::int16_t tipo = a16(entero(c.fila.value(kTipo)));
    const bool esAlarma = c.campo.compare(kCAl, Qt::CaseInsensitive) == 0;
    // The default and the limits are converted to converted units before bounding. After ordering,
    // the raw thresholds are derived back with DesconvertirUmbral, so both pairs of columns stay
    // in step.
    auto conv = [tipo](std::int16_t v) { return qint64(U::ConvertirUmbral(tipo, v)); };
    qint64 cpre = entero(c.fila.value(kCPre));
    qint64 cal = entero(c.fila.value(kCAl));
    if (esAlarma)
        cal = acotar(c.nuevo, conv(U::AlarmaPorDefecto(tipo)), conv(U::LimiteAlarma(tipo, U::kMinimo)),
                     conv(U::LimiteAlarma(tipo, U::kMaximo)));
    else
        cpre = acotar(c.nuevo, conv(U::PrealarmaPorDefecto(tipo)), conv(U::LimitePrealarma(tipo, U::kMinimo)),
                      conv(U::LimitePrealarma(tipo, U::kMaximo)));
    cpre = ordenar(cpre, cal);
    c.nuevo = esAlarma ? cal : cpre;
    c.fila[kCPre] = cpre;
    c.fila[kCAl] = cal;
    c.fila[kAl] = U::DesconvertirUmbral(tipo, a16(cal));
    c.fila[kPre] = U::DesconvertirUmbral(tipo, a16(cpre));
}

} // namespace

bool esTipoDetector(qint64 tipo)
{
    // Only types 1..39 are detectors. Type 0 and types from 40 up are not.
    return tipo >= 1 && tipo < 40;
}

QStringList columnasUmbral(const ReglaLazo &regla)
{
    // The converted pair is added only when convertidos holds, so those columns are locked and
    // unlocked together with the raw pair.
    QStringList columnas{kPre, kAl};
    if (convertidos(regla))
        columnas << kCPre << kCAl;
    return columnas;
}

EfectoLazo comprobarCeldaLazo(CambioCelda &cambio, const ReglaLazo &regla)
{
    const QString &campo = cambio.campo;
    auto es = [&campo](const QString &nombre) { return campo.compare(nombre, Qt::CaseInsensitive) == 0; };
    // Only a Tipo edit returns an effect. Threshold edits and every other field return an empty
    // EfectoLazo.
    if (es(kTipo))
        return comprobarTipo(cambio, regla);
    if (es(kPre) || es(kAl))
        comprobarUmbral(cambio, regla);
    else if (!regla.modulos && (es(kCPre) || es(kCAl)))
        comprobarConvertido(cambio);
    // TxtPunto, Zona and Evento are their columns' own rules (fill and ranges).
    return {};
}

bool anularModosManiobra(QSqlDatabase &db, int maniobra, QSqlError &error)
{
    QSqlQuery q(db);
    // Every Maniobras row with this manoeuvre number is updated, not just one.
    q.prepare(QStringLiteral("UPDATE Maniobras SET Modo = 0 WHERE Maniobra = ?"));
    q.addBindValue(maniobra);
    // On failure the query's error is copied into `error` and false is returned.
    if (!q.exec()) {
        error = q.lastError();
        return false;
    }
    return true;
}

std::optional<int> buscarManiobraLibre(const QSqlDatabase &db)
{
    // NULLs are no manoeuvre: "NOT IN" over a list holding NULL would find nothing free.
    QSqlQuery q(db);
    // A failed query and a table with no free manoeuvre both give nullopt. ORDER BY with LIMIT 1
    // gives the lowest free number.
    if (!q.exec(QStringLiteral(
            "SELECT Maniobra FROM Maniobras"
            " WHERE Maniobra NOT IN (SELECT Esquema FROM Elementos WHERE Esquema IS NOT NULL)"
            " AND Maniobra NOT IN (SELECT Esquema FROM Locales WHERE Esquema IS NOT NULL)"
            " ORDER BY Maniobra LIMIT 1")) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

} // namespace setvane

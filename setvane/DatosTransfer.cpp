/*
 * Works on the project file through a TmpData connection that each step opens and closes through
 * Conexion, waiting up to g_espera milliseconds for a busy database. The padding steps read one
 * text column of every row, then rewrite the short or NULL texts in one transaction.
 * recalcularUmbrales reads the detector rows, works out their converted thresholds and range texts
 * with UmbralesDetector, and updates each row with only the columns that could be worked out.
 */
#include "DatosTransfer.h"

#include "Database.h"
#include "HostError.h"
#include "Numero.h"
#include "TextoPanel.h"
#include "UmbralesDetector.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace setvane {

namespace {

namespace U = UmbralesDetector;

const QString kTmpData = QStringLiteral("setvane.Transfer.TmpData");
// One wait is shared by every step; setEsperaOcupadoTmpData changes it.
int g_espera = varnel::kDefaultBusyWaitMs;

// Opens TmpData on the file for the life of one step.
class Conexion {
public:
    explicit Conexion(const QString &ruta)
    {
        // A HostError leaves an invalid database, which abierta() reports as not open, so the
        // steps return false instead of throwing.
        try {
            db_ = varnel::openWorkingCopyDatabase(ruta, kTmpData, g_espera);
        } catch (const varnel::HostError &) {
            db_ = QSqlDatabase();
        }
    }
    ~Conexion()
    {
        // The object's own handle is released first, so closeDatabase finds no copy of the
        // connection held here.
        db_ = QSqlDatabase();
        varnel::closeDatabase(kTmpData);
    }
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    bool abierta() const { return db_.isOpen(); }
    QSqlDatabase &db() { return db_; }

private:
    QSqlDatabase db_;
};

// A stored value as a 16-bit whole number; nothing when it is no number or too large.
std::optional<std::int16_t> entero16(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    const auto n = varnel::leerNumero(v);
    if (!n)
        return std::nullopt;
    // The value is rounded to the nearest whole number; 40000, for example, is outside -32768 to
    // 32767 and gives nothing.
    const qint64 r = varnel::enteroMasCercano(*n);
    if (r < -32768 || r > 32767)
        return std::nullopt;
    return std::int16_t(r);
}

bool rellenarColumna(const QString &ruta, const QString &tabla, const QString &columna)
{
    Conexion c(ruta);
    if (!c.abierta())
        return false;
    QList<std::pair<qint64, QString>> cortos;
    {
        QSqlQuery q(c.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2").arg(columna, tabla)))
            return false;
        while (q.next()) {
            const QString texto = q.value(1).toString();
            // A NULL is padded as an empty text, giving 20 blanks; a text of 20 characters or more
            // is left as it is.
            if (q.value(1).isNull() || texto.size() < varnel::kLongitudTextoPanel)
                cortos.append({q.value(0).toLongLong(), varnel::rellenarTextoPanel(texto)});
        }
    }
    // With nothing short, no transaction is opened at all.
    if (cortos.isEmpty())
        return true;
    c.db().transaction();
    bool ok = true;
    {
        QSqlQuery u(c.db());
        ok = u.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(tabla, columna));
        for (const auto &[fila, texto] : cortos) {
            // After a failed prepare or exec the loop stops, yet the commit below still keeps the
            // rows already updated.
            if (!ok)
                break;
            u.addBindValue(texto);
            u.addBindValue(fila);
            ok = u.exec();
        }
    }
    // What was stored before an error stays, as it would have row by row.
    if (!c.db().commit())
        c.db().rollback();
    return ok;
}

} // namespace

int esperaOcupadoTmpData()
{
    return g_espera;
}

void setEsperaOcupadoTmpData(int milisegundos)
{
    g_espera = milisegundos;
}

bool RellenarTextosPuntos(const QString &ruta)
{
    return rellenarColumna(ruta, QStringLiteral("Elementos"), QStringLiteral("TxtPunto"));
}

bool RellenarTextosZonas(const QString &ruta)
{
    return rellenarColumna(ruta, QStringLiteral("Zonas"), QStringLiteral("txtzona"));
}

bool recalcularUmbrales(const QString &ruta)
{
    Conexion c(ruta);
    if (!c.abierta())
        return false;
    struct Fila {
        qint64 id;
        QVariant tipo, pre, al;
    };
    QList<Fila> filas;
    {
        QSqlQuery q(c.db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid, Tipo, Pre_alarma, Alarma FROM Elementos WHERE Direccion <= ? "
                                 "ORDER BY Direccion"));
        q.addBindValue(kUltimaDireccionDetector);
        // A query that fails counts as an empty table, and the step still reports success.
        if (!q.exec())
            return true; // nothing to walk
        while (q.next())
            filas.append({q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3)});
    }
    c.db().transaction();
    for (const Fila &f : filas) {
        const auto pre = entero16(f.pre);
        const auto al = entero16(f.al);
        // Only rows with both thresholds equal to 0 are skipped; a row with a threshold that is no
        // number still gets its other columns.
        if (pre && al && *pre == 0 && *al == 0)
            continue;
        // Each column is its own step: one that cannot be worked out is left, the others set.
        QStringList columnas;
        QVariantList valores;
        auto poner = [&](const char *columna, const QVariant &valor) {
            columnas << QStringLiteral("%1 = ?").arg(QLatin1String(columna));
            valores << valor;
        };
        // Without a numeric Tipo no column is set and the row is passed over. With one, the four
        // range texts need only the type, while each converted value also needs its threshold:
        // Pre_alarma "abc" with Alarma 5 sets ConvertedAlarm and the ranges, and leaves
        // ConvertedPrealarm.
        if (const auto tipo = entero16(f.tipo)) {
            const std::int16_t t = *tipo;
            if (pre)
                poner("ConvertedPrealarm", U::ConvertirUmbral(t, *pre));
            if (al)
                poner("ConvertedAlarm", U::ConvertirUmbral(t, *al));
            poner("PrealarmRange", U::TextoRango(U::LimitePrealarma(t, U::kRangoBajo), U::PrealarmaPorDefecto(t),
                                                 U::LimitePrealarma(t, U::kRangoAlto)));
            poner("AlarmRange", U::TextoRango(U::LimiteAlarma(t, U::kRangoBajo), U::AlarmaPorDefecto(t),
                                              U::LimiteAlarma(t, U::kRangoAlto)));
            poner("ConvertedPrealarmRange", U::RangoPrealarmaConvertido(t));
            poner("ConvertedAlarmRange", U::RangoAlarmaConvertido(t));
        }
        if (columnas.isEmpty())
            continue;
        QSqlQuery u(c.db());
        // The statement lists only the columns gathered for this row, each with one placeholder,
        // and the row id is bound last.
        if (!u.prepare(QStringLiteral("UPDATE Elementos SET %1 WHERE rowid = ?").arg(columnas.join(QLatin1String(", ")))))
            continue;
        for (const QVariant &v : valores)
            u.addBindValue(v);
        u.addBindValue(f.id);
        u.exec(); // a row that cannot be stored is passed over
    }
    // The step returns true even when the commit fails and the rollback takes back every row.
    if (!c.db().commit())
        c.db().rollback();
    return true;
}

} // namespace setvane

#pragma once
// What the monitor's benchmarks share: prompts that answer nothing, and the rows of a large
// graphic project written straight into its file.
#include "MonitorPrompts.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace bench {

struct NoPrompts : gramon::MonitorPrompts {
    void message(const QString &) override {}
    Answer abortRetryIgnore(const QString &) override { return Answer::Abort; }
};

// Replaces the plans by plans 0 to levels.size() - 1, plan p at level levels[p].
inline bool replacePlans(QSqlDatabase db, const std::vector<int> &levels)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM Planos")))
        return false;
    q.prepare(QStringLiteral("INSERT INTO Planos (ID_Plano, Fondo, Denominacion, Nivel) VALUES (?, ?, ?, ?)"));
    for (size_t p = 0; p < levels.size(); ++p) {
        q.addBindValue(int(p));
        q.addBindValue(QStringLiteral("XX%1.prt").arg(p));
        q.addBindValue(QStringLiteral("Plan %1").arg(p));
        q.addBindValue(levels[p]);
        if (!q.exec())
            return false;
    }
    return true;
}

// Device rows with ids from 0, normal, spread over the plan's area.
class DeviceRows {
public:
    explicit DeviceRows(QSqlDatabase db) : q_(db)
    {
        q_.prepare(QStringLiteral(
            "INSERT INTO Dispositivos (ID_Dispositivo, ID_Simbolo, ID_Plano, Tipo, Central, Lazo, Direccion, Puerto,"
            " ID_SubPlano, Estado, ValorPunto, X, Y, Denominacion, DenominacionZona, DenominacionPunto, FileName)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, ?, ?, ?, '', '', '')"));
    }
    bool add(int symbol, int plan, int type, int panel, int loop, int address, int subPlan)
    {
        for (const QVariant &v : {QVariant(id_), QVariant(symbol), QVariant(plan), QVariant(type), QVariant(panel),
                                  QVariant(loop), QVariant(address), QVariant(subPlan), QVariant(20 + (id_ * 37) % 900),
                                  QVariant(20 + (id_ * 53) % 600), QVariant(QStringLiteral("Device %1").arg(id_))})
            q_.addBindValue(v);
        ++id_;
        return q_.exec();
    }
    int count() const { return id_; }

private:
    QSqlQuery q_;
    int id_ = 0;
};

// Writes a whole project into the file at `path`, in one transaction: plan p at levels[p]; the
// panel's row; on each plan p > 0's parent plan parents[p], a navigation object leading to p;
// then detectors at panel 1, spread over every plan and over loops 1 to `loops`, until the
// project holds `devices` rows.
inline bool writeProject(const QString &path, const std::vector<int> &levels, const std::vector<int> &parents,
                         int loops, int devices)
{
    const QString connection = QStringLiteral("bench");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction() && replacePlans(db, levels);
        {
            DeviceRows rows(db);
            ok = ok && rows.add(9, 0, 2, 1, 0, 0, 0); // the panel
            const int plans = int(levels.size());
            for (int p = 1; ok && p < plans; ++p)
                ok = rows.add(1, parents[std::size_t(p)], 0, 0, 0, 0, p);
            for (int n = 0; ok && rows.count() < devices; ++n)
                ok = rows.add(2, n % plans, 1, 1, 1 + n % loops, 1 + n / loops, 0);
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace bench

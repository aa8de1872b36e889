#pragma once
// What the monitor's benchmarks share: prompts that answer nothing, and the rows of a large
// graphic project written straight into its file.
#include "MonitorPrompts.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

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

} // namespace bench

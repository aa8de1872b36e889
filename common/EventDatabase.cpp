#include "EventDatabase.h"

#include "Database.h"
#include "HostError.h"
#include "ProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace varnel {

namespace {

struct Refusal {
    int number = 0;
    QString why;
};

Refusal checkTable(const QSqlDatabase &db)
{
    const QSqlRecord columns = db.record(QLatin1String(kEventTable));
    if (columns.isEmpty())
        return {HostError::TableNotFound, QStringLiteral("no table %1").arg(QLatin1String(kEventTable))};
    for (const char *column : kEventColumns) {
        if (!columns.contains(QLatin1String(column)))
            return {HostError::TableNotFound, QStringLiteral("table %1 has no column %2")
                                                  .arg(QLatin1String(kEventTable), QLatin1String(column))};
    }
    return {};
}

Refusal prepareForAppend(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // WAL lets the viewer read while rows are committed; switching to it needs write access,
    // so a file that cannot be written fails here rather than at the first event.
    // A lock held by another program is told apart from a file that cannot be written at all.
    auto refusal = [&q](const QString &what) {
        const QSqlError error = q.lastError();
        if (isLockError(error))
            return Refusal{HostError::DatabaseInUse, QStringLiteral("in use by another program: %1").arg(error.text())};
        return Refusal{HostError::CannotOpenDatabase, what.arg(error.text())};
    };
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        return refusal(QStringLiteral("cannot be written (no WAL mode) %1"));
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        // SQLite keeps the old mode without an error when another connection holds the file.
        q.finish();
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return refusal(QStringLiteral("cannot be written (no WAL mode): %1"));
        q.exec(QStringLiteral("ROLLBACK"));
        return {HostError::CannotOpenDatabase, QStringLiteral("cannot be written (no WAL mode)")};
    }
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return refusal(QStringLiteral("%1"));
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return refusal(QStringLiteral("cannot be written: %1"));
    q.exec(QStringLiteral("ROLLBACK"));
    return {};
}

// Runs the checks on the open connection; on a refusal closes it and throws.
template <typename Check>
QSqlDatabase checked(QSqlDatabase db, const QString &path, const QString &connectionName, Check check)
{
    const Refusal r = check(db);
    if (r.number == 0)
        return db;
    db = QSqlDatabase();
    closeDatabase(connectionName);
    throw HostError::runtime(r.number, QStringLiteral("'%1': %2").arg(path, r.why));
}

} // namespace

QString eventDatabasePath(const ProgramFolder &folder)
{
    return folder.file(QLatin1String(kEventDatabaseFile));
}

QSqlDatabase openEventDatabaseForAppend(const QString &path, const QString &connectionName, int busyWaitMs)
{
    return checked(openExistingDatabase(path, connectionName, busyWaitMs), path, connectionName,
                   [](const QSqlDatabase &db) {
                       Refusal r = checkTable(db);
                       return r.number != 0 ? r : prepareForAppend(db);
                   });
}

QSqlDatabase openEventDatabaseForReading(const QString &path, const QString &connectionName, int busyWaitMs)
{
    return checked(openReadOnlyDatabase(path, connectionName, busyWaitMs), path, connectionName, checkTable);
}

} // namespace varnel

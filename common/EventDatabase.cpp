#include "EventDatabase.h"

#include "Database.h"
#include "DatabaseFailure.h"
#include "ProgramFolder.h"
#include "SideFiles.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace varnel {

namespace {

// Why an open log is not taken; no fault when it is.
struct Refusal {
    DatabaseFailure failure;
    QString why;
    int number = 0; // the host error number, when not the one of the fault

    bool refused() const { return failure.fault != DatabaseFault::None; }
};

Refusal checkTable(const QSqlDatabase &db)
{
    const QSqlRecord columns = db.record(QLatin1String(kEventTable));
    if (columns.isEmpty())
        return {{DatabaseFault::Damaged, 0, 0, {}}, QStringLiteral("no table %1").arg(QLatin1String(kEventTable)),
                HostError::TableNotFound};
    for (const char *column : kEventColumns) {
        if (!columns.contains(QLatin1String(column)))
            return {{DatabaseFault::Damaged, 0, 0, {}},
                    QStringLiteral("table %1 has no column %2").arg(QLatin1String(kEventTable), QLatin1String(column)),
                    HostError::TableNotFound};
    }
    return {};
}

Refusal prepareForAppend(const QSqlDatabase &db)
{
    // SQLite opens a file that refuses writes for reading only, without a word: ask the
    // connection itself.
    if (isReadOnlyConnection(db))
        return {{DatabaseFault::CannotWrite, 0, 0, {}}, QStringLiteral("cannot be written: the file is read-only")};
    QSqlQuery q(db);
    auto refusal = [&q, &db](const QString &what) {
        const DatabaseFailure f = databaseFailure(db, q.lastError(), true);
        return Refusal{f, what.arg(f.detail)};
    };
    // The rollback journal lies beside the file only while a row is written: between two writes
    // the file alone holds every row, whoever else has it open, and may be copied, moved or
    // written at any moment. A log in WAL mode (as earlier versions left it, with rows in its
    // "-wal" after a crash) is completed and its side files go; while another connection holds
    // it in that mode it cannot be, and the file counts as in use until the retry finds it free.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) || !q.next())
        return refusal(QStringLiteral("cannot be written: %1"));
    if (q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return {{DatabaseFault::InUse, 0, 0, {}},
                QStringLiteral("in use by another program (still in %1 mode)").arg(q.value(0).toString())};
    q.finish();
    // A committed row is on the disk when the commit returns. In this mode the commit is the
    // journal's deletion, and only EXTRA waits for the folder to keep it: with FULL, a power cut
    // just after a commit could leave the journal and undo rows the panel was told are kept.
    if (!q.exec(QStringLiteral("PRAGMA synchronous=EXTRA")))
        return refusal(QStringLiteral("%1"));
    // A file that cannot be written, a folder that takes no journal beside it or a disc that
    // cannot hold one fails here rather than at the first event: the file's first page goes into
    // the journal unchanged (its own user version set again), and the write is rolled back.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return refusal(QStringLiteral("%1"));
    const qint64 version = q.value(0).toLongLong();
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return refusal(QStringLiteral("cannot be written: %1"));
    if (!q.exec(QStringLiteral("PRAGMA user_version=%1").arg(version))) {
        const Refusal r = refusal(QStringLiteral("cannot be written: %1"));
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return r;
    }
    q.exec(QStringLiteral("ROLLBACK"));
    return {};
}

// Runs the checks on the open connection; on a refusal closes it, takes away what the open made
// beside the file (`before`: taken before the open), and throws.
template <typename Check>
QSqlDatabase checked(QSqlDatabase db, const QString &path, const QString &connectionName, const SideFiles &before,
                     Check check)
{
    const Refusal r = check(db);
    if (!r.refused())
        return db;
    db = QSqlDatabase();
    closeDatabase(connectionName);
    before.removeMadeSince();
    throw DatabaseError(r.failure, QStringLiteral("'%1': %2").arg(path, r.why), r.number);
}

} // namespace

QString eventDatabasePath(const ProgramFolder &folder)
{
    return folder.file(QLatin1String(kEventDatabaseFile));
}

QString eventDateTime(const QDateTime &when)
{
    return when.toString(QLatin1String(kEventDateFormat)) + QLatin1Char(' ') +
           when.toString(QLatin1String(kEventTimeFormat));
}

QSqlDatabase openEventDatabaseForAppend(const QString &path, const QString &connectionName, int busyWaitMs)
{
    const SideFiles before(path);
    return checked(openExistingDatabase(path, connectionName, busyWaitMs), path, connectionName, before,
                   [](const QSqlDatabase &db) {
                       Refusal r = checkTable(db);
                       return r.refused() ? r : prepareForAppend(db);
                   });
}

QSqlDatabase openEventDatabaseForReading(const QString &path, const QString &connectionName, int busyWaitMs,
                                         std::optional<FileStamp> *immutableSince)
{
    const SideFiles before(path);
    return checked(openReadOnlyDatabase(path, connectionName, busyWaitMs, UnreadablePlace::ReadImmutable, immutableSince),
                   path, connectionName, before, checkTable);
}

} // namespace varnel

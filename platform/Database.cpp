#include "Database.h"

#include "DatabaseFailure.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace varnel {

namespace {

[[noreturn]] void refuse(const QString &connectionName, QSqlDatabase &db, const DatabaseFailure &f,
                         const QString &path)
{
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    QString what;
    switch (f.fault) {
    case DatabaseFault::Damaged:
        what = QStringLiteral("'%1' is not a database or is damaged: %2");
        break;
    case DatabaseFault::InUse:
        what = QStringLiteral("'%1' is in use by another program: %2");
        break;
    case DatabaseFault::CannotWrite:
        what = QStringLiteral("'%1' cannot be written: %2");
        break;
    case DatabaseFault::CannotRead:
        what = QStringLiteral("'%1' cannot be read: %2");
        break;
    case DatabaseFault::InterruptedSave:
        what = QStringLiteral("'%1' holds an interrupted save that must be undone first: %2");
        break;
    default:
        what = QStringLiteral("Could not open '%1': %2");
        break;
    }
    throw DatabaseError(f.fault, what.arg(path, f.detail), f.detail, f.systemError);
}

enum class Access { ReadWrite, ReadOnly, Immutable };

QSqlDatabase openExisting(const QString &path, const QString &connectionName, Access access, int busyWaitMs)
{
    const bool readOnly = access != Access::ReadWrite;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw DatabaseError(DatabaseFault::Missing, QStringLiteral("Could not find file '%1'.").arg(path));
    closeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw or ro: SQLite itself refuses to create the file if it vanished meanwhile;
    // immutable=1: no lock and no shared-memory file, so nothing is made beside the file.
    const char *parameters[] = {"?mode=rw", "?mode=ro", "?mode=ro&immutable=1"};
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QLatin1String(parameters[int(access)]));
    db.setConnectOptions((readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                   : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1"))
                             .arg(qMax(0, busyWaitMs)));
    if (!db.open())
        refuse(connectionName, db, databaseFailure(db, db.lastError(), !readOnly), path);
    useExtendedResultCodes(db);
    // SQLite opens lazily; a first read tells whether the file is a database at all.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const DatabaseFailure f = databaseFailure(db, probe.lastError(), !readOnly);
        probe = QSqlQuery();
        db.close();
        refuse(connectionName, db, f, path);
    }
    return db;
}

} // namespace

QSqlDatabase openExistingDatabase(const QString &path, const QString &connectionName, int busyWaitMs)
{
    return openExisting(path, connectionName, Access::ReadWrite, busyWaitMs);
}

QSqlDatabase openReadOnlyDatabase(const QString &path, const QString &connectionName, int busyWaitMs,
                                  UnreadablePlace place)
{
    try {
        return openExisting(path, connectionName, Access::ReadOnly, busyWaitMs);
    } catch (const DatabaseError &e) {
        if (place != UnreadablePlace::ReadImmutable || e.fault() != DatabaseFault::CannotRead ||
            QFileInfo::exists(path + QLatin1String("-wal")))
            throw;
    }
    // What the immutable open finds is the file's own state; a refusal again is told as such.
    return openExisting(path, connectionName, Access::Immutable, busyWaitMs);
}

DatabaseFailure undoInterruptedSave(const QString &path, int busyWaitMs)
{
    static QAtomicInt count;
    const QString connection = QStringLiteral("undo-interrupted-save-%1").arg(count.fetchAndAddRelaxed(1));
    DatabaseFailure failure;
    try {
        // The open's first read plays the interrupted save back.
        openExistingDatabase(path, connection, busyWaitMs);
    } catch (const DatabaseError &e) {
        failure = e.failure();
    }
    closeDatabase(connection);
    return failure;
}

bool isLockError(const QSqlError &error)
{
    // The driver gives SQLite's result code; extended codes keep the primary one in the low byte.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    constexpr int kSqliteBusy = 5;
    constexpr int kSqliteLocked = 6;
    return ok && ((code & 0xff) == kSqliteBusy || (code & 0xff) == kSqliteLocked);
}

bool isWorkingCopyPath(const QString &path)
{
    // "TMP.RUS", the copy a Russian transfer goes through, is made from the project for each
    // transfer and becomes the project only by a whole-file copy, just as a ".tmp" does.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("tmp"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("rus"), Qt::CaseInsensitive) == 0;
}

QSqlDatabase openWorkingCopyDatabase(const QString &path, const QString &connectionName, int busyWaitMs)
{
    QSqlDatabase db = openExistingDatabase(path, connectionName, busyWaitMs);
    if (isWorkingCopyPath(path)) {
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA synchronous=OFF")); // a refusal only costs speed
    }
    return db;
}

void closeDatabase(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace varnel

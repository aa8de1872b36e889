#include "Database.h"

#include "HostError.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace varnel {

namespace {

QSqlDatabase openExisting(const QString &path, const QString &connectionName, bool readOnly, int busyWaitMs)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw HostError::runtime(HostError::CannotOpenDatabase,
                                 QStringLiteral("Could not find file '%1'.").arg(path));
    closeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw or ro: SQLite itself refuses to create the file if it vanished meanwhile.
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    db.setConnectOptions((readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                   : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1"))
                             .arg(qMax(0, busyWaitMs)));
    if (!db.open()) {
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw HostError::runtime(HostError::CannotOpenDatabase,
                                 QStringLiteral("Could not open '%1': %2").arg(path, why));
    }
    // SQLite opens lazily; a first read tells whether the file is a database at all.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        if (isLockError(error))
            throw HostError::runtime(HostError::DatabaseInUse,
                                     QStringLiteral("'%1' is in use by another program: %2").arg(path, error.text()));
        throw HostError::runtime(HostError::NotADatabase,
                                 QStringLiteral("'%1' is not a database: %2").arg(path, error.text()));
    }
    return db;
}

} // namespace

QSqlDatabase openExistingDatabase(const QString &path, const QString &connectionName, int busyWaitMs)
{
    return openExisting(path, connectionName, false, busyWaitMs);
}

QSqlDatabase openReadOnlyDatabase(const QString &path, const QString &connectionName, int busyWaitMs)
{
    return openExisting(path, connectionName, true, busyWaitMs);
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

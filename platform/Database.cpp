#include "Database.h"

#include "HostError.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace varnel {

QSqlDatabase openExistingDatabase(const QString &path, const QString &connectionName, int busyWaitMs)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw HostError::runtime(HostError::CannotOpenDatabase,
                                 QStringLiteral("Could not find file '%1'.").arg(path));
    closeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw: SQLite itself refuses to create the file if it vanished meanwhile.
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, busyWaitMs)));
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
        const QString why = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw HostError::runtime(HostError::NotADatabase,
                                 QStringLiteral("'%1' is not a database: %2").arg(path, why));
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

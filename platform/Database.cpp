#include "Database.h"

#include "DatabaseFailure.h"
#include "SideFiles.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnel {

namespace {

// A developer's description of a fault of the file at `path`, with its cause.
QString describe(DatabaseFault fault, const QString &path, const QString &cause)
{
    QString what;
    switch (fault) {
    case DatabaseFault::Missing:
        return QStringLiteral("Could not find file '%1'.").arg(path);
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
    return what.arg(path, cause);
}

// Closes the refused connection and takes away what its open made beside the file.
[[noreturn]] void refuse(const QString &connectionName, QSqlDatabase &db, const DatabaseFailure &f,
                         const QString &path, const SideFiles &before)
{
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    before.removeMadeSince();
    throw DatabaseError(f, describe(f.fault, path, f.detail));
}

// Refuses a path that holds no file to open.
void checkThere(const QString &path, bool writing)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const int lookError = name.isEmpty() ? ENOENT : ::stat(name.constData(), &st) != 0 ? errno : 0;
    if (lookError == 0 && S_ISREG(st.st_mode))
        return;
    const DatabaseFault fault = pathFault(path, lookError, writing);
    const QString cause = fault == DatabaseFault::Damaged ? QStringLiteral("not a file")
                          : lookError == EACCES || lookError == EPERM
                              ? QStringLiteral("a folder on its path may not be entered")
                              : qt_error_string(lookError);
    throw DatabaseError({fault, 0, fault == DatabaseFault::Missing ? 0 : lookError, {}}, describe(fault, path, cause));
}

// The system's error number for opening the file at `path` to read it, 0 when it opens. SQLite
// opens a file it may not write for reading, so its open fails only where this one does.
int errorOpening(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

enum class Access { ReadWrite, ReadOnly, Immutable };

QSqlDatabase openExisting(const QString &path, const QString &connectionName, Access access, int busyWaitMs)
{
    const bool readOnly = access != Access::ReadWrite;
    checkThere(path, !readOnly);
    const SideFiles before(path);
    const QFileInfo info(path);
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
    if (!db.open()) {
        DatabaseFailure f = databaseFailure(db, db.lastError(), !readOnly);
        // The driver closes the connection of an open that failed, and SQLite's system error goes
        // with it: the system tells it again for the same open of the file.
        if (resultHasSystemError(f.sqliteCode) && f.systemError == 0) {
            f.systemError = errorOpening(path);
            f.fault = classifySqliteFailure(f.sqliteCode, f.systemError, !readOnly, path);
        }
        refuse(connectionName, db, f, path, before);
    }
    useExtendedResultCodes(db);
    // SQLite opens lazily; a first read tells whether the file is a database at all.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const DatabaseFailure f = databaseFailure(db, probe.lastError(), !readOnly);
        probe = QSqlQuery();
        db.close();
        refuse(connectionName, db, f, path, before);
    }
    return db;
}

} // namespace

QSqlDatabase openExistingDatabase(const QString &path, const QString &connectionName, int busyWaitMs)
{
    return openExisting(path, connectionName, Access::ReadWrite, busyWaitMs);
}

FileStamp fileStamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

namespace {
bool walBeside(const QString &path)
{
    return QFileInfo::exists(path + QLatin1String("-wal"));
}
} // namespace

bool unchangedSince(const QString &path, const FileStamp &before)
{
    return !walBeside(path) && fileStamp(path) == before;
}

QSqlDatabase openReadOnlyDatabase(const QString &path, const QString &connectionName, int busyWaitMs,
                                  UnreadablePlace place, std::optional<FileStamp> *immutableSince)
{
    if (immutableSince)
        immutableSince->reset();
    FileStamp before;
    try {
        return openExisting(path, connectionName, Access::ReadOnly, busyWaitMs);
    } catch (const DatabaseError &e) {
        if (place != UnreadablePlace::ReadImmutable || e.fault() != DatabaseFault::CannotRead)
            throw;
        // Taken before the "-wal" check, so that a writer who comes after it changes the stamp.
        before = fileStamp(path);
        if (walBeside(path))
            throw;
    }
    // What the immutable open finds is the file's own state; a refusal again is told as such.
    QSqlDatabase db = openExisting(path, connectionName, Access::Immutable, busyWaitMs);
    if (immutableSince)
        *immutableSince = before;
    return db;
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

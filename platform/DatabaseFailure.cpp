#include "DatabaseFailure.h"

#include <QFile>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>

namespace varnel {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

namespace {

// The system refused the call to this program.
bool refusedBySystem(int systemError)
{
    return systemError == EACCES || systemError == EPERM || systemError == EROFS;
}

bool notFound(int systemError)
{
    return systemError == ENOENT || systemError == ENOTDIR || systemError == ENAMETOOLONG;
}

} // namespace

DatabaseFault pathFault(const QString &path, int systemError, bool writing)
{
    const DatabaseFault refused = writing ? DatabaseFault::CannotWrite : DatabaseFault::CannotRead;
    if (!path.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            const int lookError = errno;
            if (notFound(lookError))
                return DatabaseFault::Missing;
            if (lookError == EACCES || lookError == EPERM || lookError == ELOOP || lookError == EIO)
                return DatabaseFault::CannotRead;
            return DatabaseFault::Other;
        }
        if (!S_ISREG(st.st_mode))
            return DatabaseFault::Damaged;
        // The file is there: what was not found lay beside it.
        if (systemError == ENOENT || systemError == ENOTDIR)
            return refused;
    } else if (notFound(systemError)) {
        return DatabaseFault::Missing;
    }
    // Nothing the system said: a file SQLite would not open is one refused to this program.
    if (systemError == 0 || refusedBySystem(systemError))
        return refused;
    if (systemError == EIO || systemError == ELOOP)
        return DatabaseFault::CannotRead;
    // Too many open files, a full disc...: told with their cause.
    return DatabaseFault::Other;
}

DatabaseFault classifySqliteFailure(int extendedCode, int systemError, bool writing, const QString &path)
{
    switch (extendedCode) {
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
        return DatabaseFault::InterruptedSave;
    case SQLITE_READONLY_DBMOVED:
        // The connection's file was renamed or deleted under it.
        return DatabaseFault::Missing;
    default:
        break;
    }
    const DatabaseFault refused = writing ? DatabaseFault::CannotWrite : DatabaseFault::CannotRead;
    switch (extendedCode & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return DatabaseFault::None;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DatabaseFault::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseFault::InUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return refused;
    case SQLITE_CANTOPEN:
        return pathFault(path, systemError, writing);
    case SQLITE_IOERR:
        // An I/O call on an open file: refused, or told with its cause; never a file not found.
        return refusedBySystem(systemError) ? refused : DatabaseFault::Other;
    default:
        return DatabaseFault::Other;
    }
}

bool resultHasSystemError(int code)
{
    return (code & 0xFF) == SQLITE_IOERR || (code & 0xFF) == SQLITE_CANTOPEN;
}

DatabaseFailure sqliteFailure(sqlite3 *handle, int rc, bool writing)
{
    DatabaseFailure f;
    f.sqliteCode = rc;
    if (handle) {
        // The caller has the code of the call it made; the connection keeps the extended one.
        const int extended = sqlite3_extended_errcode(handle);
        if ((extended & 0xFF) == (rc & 0xFF))
            f.sqliteCode = extended;
        // SQLite sets its system error only for these results; after any other it is stale.
        if (resultHasSystemError(f.sqliteCode))
            f.systemError = sqlite3_system_errno(handle);
    }
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    f.fault = classifySqliteFailure(f.sqliteCode, f.systemError, writing,
                                    file && *file ? QString::fromUtf8(file) : QString());
    f.detail = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    return f;
}

DatabaseFailure databaseFailure(const QSqlDatabase &db, const QSqlError &error, bool writing)
{
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = SQLITE_ERROR;
    DatabaseFailure f = sqliteFailure(sqliteHandle(db), code, writing);
    f.detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return f;
}

QString withSystemError(const QString &text, int systemError)
{
    if (systemError == 0)
        return text;
    if (text.isEmpty())
        return qt_error_string(systemError);
    return QStringLiteral("%1 (%2)").arg(text, qt_error_string(systemError));
}

void useExtendedResultCodes(const QSqlDatabase &db)
{
    if (sqlite3 *h = sqliteHandle(db))
        sqlite3_extended_result_codes(h, 1);
}

bool isReadOnlyConnection(const QSqlDatabase &db)
{
    sqlite3 *h = sqliteHandle(db);
    return h && sqlite3_db_readonly(h, "main") == 1;
}

int hostErrorNumber(DatabaseFault fault)
{
    switch (fault) {
    case DatabaseFault::Damaged:
        return HostError::NotADatabase;
    case DatabaseFault::InUse:
    case DatabaseFault::WrittenDuringRead:
        return HostError::DatabaseInUse;
    default:
        return HostError::CannotOpenDatabase;
    }
}

} // namespace varnel

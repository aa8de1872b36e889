#include "DatabaseFailure.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>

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

DatabaseFault classifySqliteFailure(int extendedCode, int systemError, bool writing)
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
    const int primary = extendedCode & 0xFF;
    switch (primary) {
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
    case SQLITE_IOERR:
        break;
    default:
        return DatabaseFault::Other;
    }
    // A file that cannot be opened, or an I/O error, is told by what the system said.
    switch (systemError) {
    case EACCES:
    case EPERM:
    case EROFS:
        return refused;
    case ENOENT:
    case ENOTDIR:
        // A file or folder not where it was looked for; an I/O call on an open file never
        // says so.
        return primary == SQLITE_CANTOPEN ? DatabaseFault::Missing : DatabaseFault::Other;
    case 0:
        // Nothing the system said: a file SQLite would not open is one refused to this program.
        return primary == SQLITE_CANTOPEN ? refused : DatabaseFault::Other;
    default:
        // Too many open files, a full disc, a failing disc...: told with their cause.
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
    f.fault = classifySqliteFailure(f.sqliteCode, f.systemError, writing);
    // SQLite that may not make a file it needs beside the database (its shared memory) looks for
    // one to read, and the system says that there is none: with the database at its path, what
    // failed is a refusal to make the file.
    if (f.fault == DatabaseFault::Missing && (f.sqliteCode & 0xFF) == SQLITE_CANTOPEN && handle) {
        const char *file = sqlite3_db_filename(handle, "main");
        if (file && *file && QFileInfo(QString::fromUtf8(file)).isFile())
            f.fault = writing ? DatabaseFault::CannotWrite : DatabaseFault::CannotRead;
    }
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

#include "DatabaseFailure.h"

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
    default:
        break;
    }
    const int refused = writing ? static_cast<int>(DatabaseFault::CannotWrite)
                                : static_cast<int>(DatabaseFault::CannotRead);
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
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return static_cast<DatabaseFault>(refused);
    default:
        break;
    }
    // An I/O error is a refusal only when the system refused for want of a right. The system's
    // error number belongs to the last failed I/O call: after any other result it is stale.
    if ((extendedCode & 0xFF) != SQLITE_IOERR)
        return DatabaseFault::Other;
    switch (systemError) {
    case EACCES:
    case EPERM:
    case EROFS:
        return static_cast<DatabaseFault>(refused);
    default:
        return DatabaseFault::Other;
    }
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
        f.systemError = sqlite3_system_errno(handle);
    }
    f.fault = classifySqliteFailure(f.sqliteCode, f.systemError, writing);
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
    return text + (text.isEmpty() ? QString() : QStringLiteral(" ")) +
           QStringLiteral("(%1)").arg(qt_error_string(systemError));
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
        return HostError::DatabaseInUse;
    default:
        return HostError::CannotOpenDatabase;
    }
}

} // namespace varnel

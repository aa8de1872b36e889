#pragma once
// What a failed database step means to the person in front of the program. Every program tells
// a database's trouble through this one classification, so that a sound file is never called
// damaged because of where it lies or who holds it.
#include "HostError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

struct sqlite3;

namespace varnel {

enum class DatabaseFault {
    None,
    Missing,         // there is no such file, or it is no longer at its path (moved or deleted)
    Damaged,         // not a database, corrupt, cut short, or a required table is missing
    InUse,           // another program holds a lock on it
    CannotWrite,     // writing is wanted and the file, or the folder SQLite writes beside it, refuses
    CannotRead,      // reading only, and the file or what SQLite needs beside it cannot be opened
    InterruptedSave, // a save was interrupted and must be undone by a writer before anyone reads
    WrittenDuringRead, // read without a lock (immutable), and written by another program during each try
    Other,           // anything else (I/O error, disc full, too many open files): told with its cause
};

// What stands at `path` for a program that wants to read the database there, or write it
// (`writing`), once a look at the path or an open of it failed with the system's error number
// `systemError` (0: the open failed without one). The one place that tells missing, cannot be
// read and refused apart. The path is looked at again first:
// - it leads to nothing (ENOENT, ENOTDIR, ENAMETOOLONG): Missing;
// - the look is refused (EACCES, EPERM: a folder on the way may not be entered) or fails (ELOOP,
//   EIO): CannotRead, whatever was wanted;
// - a folder, pipe, device or socket stands there: Damaged, as it is no database file;
// - a file stands there, and the open was refused (EACCES, EPERM, EROFS, no number), or did not
//   find what it needs beside the file (ENOENT, ENOTDIR: SQLite that may not make its shared
//   memory looks for one to read): CannotWrite when writing, else CannotRead; it could not be read
//   (EIO, ELOOP): CannotRead; anything else (too many open files, a full disc): Other.
// With `path` empty the number alone decides, as if a file stood there, but a file or folder not
// found is Missing.
DatabaseFault pathFault(const QString &path, int systemError, bool writing);

// The fault of a failed SQLite call from its extended result code and the system error of the
// call that failed (errno, 0 when none); `writing` tells whether the caller wanted to write. A
// file that could not be opened is told by pathFault, with `path` the file's when it is known.
DatabaseFault classifySqliteFailure(int extendedCode, int systemError, bool writing, const QString &path = {});

// True for the results whose system error belongs to the failed call (I/O errors and files that
// cannot be opened); after any other result SQLite's system error is that of an earlier call.
bool resultHasSystemError(int code);

struct DatabaseFailure {
    DatabaseFault fault = DatabaseFault::None;
    int sqliteCode = 0;  // extended result code
    int systemError = 0; // errno of the failed system call, 0 when none or not this failure's
    QString detail;      // SQLite's own text
};

// The failure `error` of a statement on `db` (opened by Database.h), classified.
DatabaseFailure databaseFailure(const QSqlDatabase &db, const QSqlError &error, bool writing);
// The same for a call on a connection of SQLite's own interface that returned `rc`; `handle`
// may be null (an open that got no connection), and the detail is then the code's own text.
DatabaseFailure sqliteFailure(sqlite3 *handle, int rc, bool writing);

// SQLite's own connection behind `db`, for what Qt SQL does not reach; null when it has none.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// `text` followed by the system's words for `systemError` in brackets, when there is one; the
// system's words alone when `text` is empty.
QString withSystemError(const QString &text, int systemError);

// Makes the connection's errors carry SQLite's extended result codes, which tell an interrupted
// save apart from a file without write access.
void useExtendedResultCodes(const QSqlDatabase &db);

// True when SQLite opened the file for reading only, as it does without a word when the file
// itself refuses writes though writing was asked for.
bool isReadOnlyConnection(const QSqlDatabase &db);

// The host error number a fault has always been reported under.
int hostErrorNumber(DatabaseFault fault);

// A database error that keeps its failure, SQLite's code included, for the programs that tell it.
class DatabaseError : public HostError {
public:
    // `number`: the host error number, when not the one of the fault.
    DatabaseError(const DatabaseFailure &failure, const QString &description, int number = 0)
        : HostError(HostError::runtime(number != 0 ? number : hostErrorNumber(failure.fault), description)),
          failure_(failure) {}

    DatabaseFault fault() const { return failure_.fault; }
    const DatabaseFailure &failure() const { return failure_; }
    // SQLite's or the system's own text, for a detail line.
    const QString &detail() const { return failure_.detail; }
    int systemError() const { return failure_.systemError; }

private:
    DatabaseFailure failure_;
};

} // namespace varnel

#pragma once
// Project databases are SQLite files opened through Qt SQL. Opening never creates a file:
// a missing or unreadable database is an error for the caller.
#include "DatabaseFailure.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace varnel {

// How long a statement waits for another connection's lock before it fails, unless told.
inline constexpr int kDefaultBusyWaitMs = 5000;

// Opens an existing database file for reading and writing under connectionName; a statement
// waits up to busyWaitMs for a lock another connection holds.
// Throws varnel::DatabaseError (DatabaseFailure.h), a HostError that keeps the classified fault:
// NotADatabase when the file is damaged or no file stands at the path (a folder, pipe or device),
// DatabaseInUse when another program holds it locked past the wait, CannotOpenDatabase for
// everything else (missing, cannot be read or written, ...), as pathFault tells the path. A
// refused open leaves nothing beside the file that it did not find there (SideFiles.h).
QSqlDatabase openExistingDatabase(const QString &path, const QString &connectionName,
                                  int busyWaitMs = kDefaultBusyWaitMs);
// What a read-only open does with a file it cannot read where it lies (CannotRead): a file in
// WAL mode needs its shared-memory file beside it, which a folder that refuses writes (an
// archive, a read-only share) does not let SQLite make.
enum class UnreadablePlace {
    Refuse,
    // Opens it again immutable, without that file or any lock, when no "-wal" file lies beside
    // it: all of the log is then in the file itself. With a "-wal" file (rows not yet in the
    // file, or a writer at work) it is refused.
    ReadImmutable,
};
// What a read without a lock relies on: the file's size and modification time.
struct FileStamp {
    qint64 size = -1;       // -1: the file could not be examined
    qint64 modifiedNs = 0;  // since the epoch
    bool operator==(const FileStamp &) const = default;
};
// The stamp of the file at `path` now.
FileStamp fileStamp(const QString &path);
// An immutable read takes no lock, so a writer that opens the file during it changes pages under
// it and the read goes on without an error. True when a read of `path` that began at `before`
// saw one state of the file: no "-wal" file lies beside it, and its stamp is still `before`.
bool unchangedSince(const QString &path, const FileStamp &before);

// Opens an existing database file as openExistingDatabase does, for reading only: a file the
// user can read but not write opens, and nothing written through the connection reaches the
// file. When the file was opened immutable
// (UnreadablePlace::ReadImmutable), `immutableSince`, if given, receives its stamp from before
// the open, for unchangedSince once the read is done; else it is left empty.
QSqlDatabase openReadOnlyDatabase(const QString &path, const QString &connectionName,
                                  int busyWaitMs = kDefaultBusyWaitMs,
                                  UnreadablePlace place = UnreadablePlace::Refuse,
                                  std::optional<FileStamp> *immutableSince = nullptr);
// The same for a working copy (".tmp", or the Russian transfer's "TMP.RUS"), with PRAGMA synchronous=OFF: a working copy is made
// again from its project file at every open and never becomes the project itself (Save copies
// it whole), so its commits need not wait for the disk. Any other file, a project (".vr7")
// above all, opens as openExistingDatabase opens it.
QSqlDatabase openWorkingCopyDatabase(const QString &path, const QString &connectionName,
                                     int busyWaitMs = kDefaultBusyWaitMs);
// Opens an existing database for writing once and reads it, so that SQLite undoes a save that
// was interrupted (a hot journal, or a WAL left unrecovered) the way it always does, journal and
// super-journal files included; nothing is deleted by hand. The failure of that open, with
// fault None when it went (DatabaseFailure.h); InterruptedSave means the file took no writes.
DatabaseFailure undoInterruptedSave(const QString &path, int busyWaitMs = kDefaultBusyWaitMs);
// True for the name of a working copy (extension ".tmp" or ".rus", any letter case).
bool isWorkingCopyPath(const QString &path);
// Closes and forgets the connection; harmless for an unknown name.
void closeDatabase(const QString &connectionName);

} // namespace varnel

#include "SideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnel {

namespace {

Q_LOGGING_CATEGORY(lcSideFiles, "varnel.database.sidefiles", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

enum Side { Wal, Shm, Journal, SideCount };
constexpr const char *kSuffixes[SideCount] = {"-wal", "-shm", "-journal"};

// SQLite's lock bytes (os_unix.c). A connection holds a read lock in the database's range of
// pending, reserved and shared bytes while it reads or writes, and in WAL mode for as long as it
// is open; one that has the shared memory open holds a read lock on its "DMS" byte, after the
// eight WAL locks.
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLockBytes = 2 + 510;
constexpr off_t kShmLocks = (22 + 8) * 4;
constexpr off_t kShmLockBytes = 8 + 1;

bool lstatFile(const char *name, struct stat &st)
{
    return ::lstat(name, &st) == 0;
}

// In the child only: system calls, no allocation.
bool lockedByAnyone(int fd, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

enum Outcome { Removed = 0, InUse = 1, NotExamined = 2 };

[[noreturn]] void examineAndRemove(const char *database, const char *const names[SideCount], const bool made[SideCount])
{
    // Where this program may write the database, it holds the lock SQLite takes to remove these
    // files at its own last close: no connection can then begin a read and come to the shared
    // memory until they are gone. Where it may not (a file refused as read-only), it can only
    // look: another program that opens the database in the instant between the look and the
    // removal is not seen.
    int db = ::open(database, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (db >= 0) {
        struct flock exclusive {};
        exclusive.l_type = F_WRLCK;
        exclusive.l_whence = SEEK_SET;
        exclusive.l_start = kDatabaseLocks;
        exclusive.l_len = kDatabaseLockBytes;
        if (::fcntl(db, F_SETLK, &exclusive) != 0)
            ::_exit(InUse);
    } else {
        db = ::open(database, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (db < 0)
            ::_exit(NotExamined);
        if (lockedByAnyone(db, kDatabaseLocks, kDatabaseLockBytes))
            ::_exit(InUse);
    }
    struct stat st {};
    if (::fstat(db, &st) != 0 || !S_ISREG(st.st_mode))
        ::_exit(NotExamined);
    const int shm = ::open(names[Shm], O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (shm < 0 && errno != ENOENT)
        ::_exit(NotExamined);
    if (shm >= 0 && lockedByAnyone(shm, kShmLocks, kShmLockBytes))
        ::_exit(InUse);
    // Nobody holds the database nor its shared memory: the shared memory holds nothing that SQLite
    // does not build again from the "-wal" at the next open. An empty "-wal" or "-journal" holds
    // nothing at all, and an empty journal is never played back; one with content may hold another
    // program's committed rows (or a save to undo), and stays.
    if (made[Shm] && shm >= 0)
        ::unlink(names[Shm]);
    for (Side side : {Wal, Journal}) {
        if (made[side] && lstatFile(names[side], st) && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(names[side]);
    }
    ::_exit(Removed);
}

} // namespace

SideFiles::SideFiles(const QString &databasePath)
{
    if (databasePath.isEmpty())
        return;
    // SQLite names the side files after the database's path with every link resolved.
    const QFileInfo info(databasePath);
    const QString canonical = info.canonicalFilePath();
    path_ = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    for (int side = 0; side < SideCount; ++side) {
        struct stat st {};
        there_[side] = lstatFile(QFile::encodeName(path_ + QLatin1String(kSuffixes[side])).constData(), st);
    }
}

void SideFiles::removeMadeSince() const
{
    if (path_.isEmpty())
        return;
    QByteArray names[SideCount];
    const char *cNames[SideCount] = {};
    bool made[SideCount] = {};
    bool any = false;
    for (int side = 0; side < SideCount; ++side) {
        names[side] = QFile::encodeName(path_ + QLatin1String(kSuffixes[side]));
        cNames[side] = names[side].constData();
        struct stat st {};
        made[side] = !there_[side] && lstatFile(cNames[side], st);
        any = any || made[side];
    }
    if (!any)
        return;
    const QByteArray database = QFile::encodeName(path_);
    // Only a file is opened to be examined; what was made beside anything else stays.
    if (struct stat st {}; ::stat(database.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // The look is made by a process of its own: closing a descriptor of a file ends every lock
    // this process holds on it, those that another connection of this program holds through
    // SQLite included; and a process of its own sees those as another's.
    const pid_t child = ::fork();
    if (child == 0)
        examineAndRemove(database.constData(), cNames, made);
    if (child < 0) {
        qCWarning(lcSideFiles) << "side files of" << path_ << "not examined: no process";
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    qCDebug(lcSideFiles) << "side files of" << path_ << "made by a refused open:"
                         << (WIFEXITED(status) && WEXITSTATUS(status) == Removed  ? "removed"
                             : WIFEXITED(status) && WEXITSTATUS(status) == InUse ? "kept, in use"
                                                                                   : "kept, not examined");
}

} // namespace varnel

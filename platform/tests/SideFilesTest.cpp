// What a refused open made beside a database goes again, and only where nobody may use it: another
// program that holds the database or its shared memory keeps its files, and so does another
// connection of this program.
#include "Database.h"
#include "DatabaseFailure.h"
#include "Files.h"
#include "Rights.h"
#include "SideFiles.h"
#include "SqliteFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnel;
using varnel::test::sql;

namespace {

// SQLite's lock bytes: the database's pending, reserved and shared bytes, and the shared
// memory's "DMS" byte.
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLockBytes = 512;
constexpr off_t kDms = 128;

// The side files that lie beside `path`.
QStringList beside(const QString &path)
{
    QStringList found;
    for (const char *side : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(side)))
            found << QLatin1String(side);
    return found;
}

// A database in WAL mode with one row; its writer's close took away its side files.
bool makeWalDatabase(const QString &path)
{
    return sql(path, {"PRAGMA journal_mode=WAL", "CREATE TABLE t (x INTEGER)", "INSERT INTO t VALUES (1)"}) &&
           beside(path).isEmpty();
}

// Reads `path` on a read-only connection of SQLite's own interface and closes it: a reader that
// may not write the file leaves "-wal" and "-shm" behind.
bool readOnly(const QString &path)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

qint64 rowsOf(const QString &path)
{
    qint64 rows = -1;
    {
        QSqlDatabase db = openReadOnlyDatabase(path, "rows");
        QSqlQuery q(db);
        if (q.exec("SELECT count(*) FROM t") && q.next())
            rows = q.value(0).toLongLong();
    }
    closeDatabase("rows");
    return rows;
}

// True when a process other than this one sees a lock in the byte range of the file at `path`:
// it sees this process's locks as another's.
bool lockSeenFromOutside(const QString &path, off_t start, off_t length)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another process that holds a read lock on a byte range of a file while it lives, as a
// connection of another program holds its share of SQLite's locks.
class LockHolder {
public:
    LockHolder(const QString &path, off_t start, off_t length)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = start;
            lock.l_len = length;
            const char told = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &told, 1);
            char end;
            (void)!::read(release_[0], &end, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char told = 'n';
        ok_ = child_ > 0 && ::read(ready[0], &told, 1) == 1 && told == 'y';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        ::close(release_[1]);
        if (child_ > 0)
            ::waitpid(child_, nullptr, 0);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    bool ok() const { return ok_; }

private:
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool ok_ = false;
};

// The sqlite3 shell with the database open, as another program that reads it holds it.
class OtherProgram {
public:
    explicit OtherProgram(const QString &path)
    {
        shell_.start("sqlite3", {path});
        if (!shell_.waitForStarted(10000))
            return;
        shell_.write("SELECT 'read', count(*) FROM t;\n");
        while (!shell_.canReadLine() && shell_.waitForReadyRead(30000)) {
        }
        ok_ = shell_.readLine().trimmed() == "read|1";
    }
    ~OtherProgram()
    {
        shell_.closeWriteChannel();
        shell_.waitForFinished(30000);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;
    bool ok() const { return ok_; }

private:
    QProcess shell_;
    bool ok_ = false;
};

} // namespace

// What a reader left since the snapshot goes where nobody holds the database or its shared
// memory; what was there before, a "-wal" holding rows, and files another program or another
// connection of this one may be using stay.
TEST(SideFiles, WhatAnOpenMadeGoesOnlyWhereNobodyUsesIt)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("Event.mdb");
    const QString source = dir.filePath("source.mdb");
    ASSERT_TRUE(makeWalDatabase(source));
    const QByteArray sound = test::fileBytes(source);
    // The same database with one more row in a "-wal" of its own.
    const QString withRow = dir.filePath("with-row.mdb");
    ASSERT_TRUE(test::copyWhileWritten(source, {"PRAGMA wal_autocheckpoint=0", "INSERT INTO t VALUES (2)"}, "-wal", withRow));
    const QByteArray rowWal = test::fileBytes(withRow + "-wal");
    ASSERT_FALSE(rowWal.isEmpty());

    std::unique_ptr<LockHolder> holder;
    std::unique_ptr<OtherProgram> other;
    std::optional<QSqlDatabase> ours;
    struct Case {
        const char *what;
        std::function<void()> before;  // before the snapshot
        std::function<void()> after;   // between the snapshot and the removal
        QStringList left;
        qint64 rows;
    };
    const Case cases[] = {
        {"a reader's files, nobody holds the database", [] {}, [&] { ASSERT_TRUE(readOnly(db)); }, {}, 1},
        {"files that were there before",
         [&] { ASSERT_TRUE(readOnly(db)); }, [&] { ASSERT_TRUE(readOnly(db)); }, {"-wal", "-shm"}, 1},
        {"another program holds the database",
         [] {},
         [&] {
             other = std::make_unique<OtherProgram>(db);
             ASSERT_TRUE(other->ok());
         },
         {"-wal", "-shm"}, 1},
        {"another process holds only the shared memory",
         [] {},
         [&] {
             ASSERT_TRUE(readOnly(db));
             holder = std::make_unique<LockHolder>(db + "-shm", kDms, 1);
             ASSERT_TRUE(holder->ok());
         },
         {"-wal", "-shm"}, 1},
        {"another process reads the database",
         [] {},
         [&] {
             ASSERT_TRUE(readOnly(db));
             holder = std::make_unique<LockHolder>(db, kDatabaseLocks + 2, 1);
             ASSERT_TRUE(holder->ok());
         },
         {"-wal", "-shm"}, 1},
        {"another connection of this program",
         [] {},
         [&] {
             ours = openExistingDatabase(db, "ours");
             ASSERT_TRUE(QSqlQuery(*ours).exec("SELECT count(*) FROM t"));
         },
         {"-wal", "-shm"}, 1},
        {"a -wal that holds rows",
         [] {},
         [&] {
             ASSERT_TRUE(test::writeFileBytes(db + "-wal", rowWal));
             ASSERT_TRUE(readOnly(db));
         },
         {"-wal"}, 2},
        {"an empty journal", [] {}, [&] { ASSERT_TRUE(test::writeFileBytes(db + "-journal", {})); }, {}, 1},
    };
    // As the database's owner, and as a user who may only read it: such a user cannot hold
    // SQLite's lock on it while removing, only look at the locks.
    for (bool readOnlyFile : {false, true}) {
        SCOPED_TRACE(readOnlyFile ? "the database read-only to this program" : "the database writable");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            for (const char *side : {"", "-wal", "-shm", "-journal"})
                QFile::remove(db + side);
            ASSERT_TRUE(test::writeFileBytes(db, sound));
            std::optional<test::WithoutRightsOverride> user;
            if (readOnlyFile) {
                ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
                user.emplace();
                if (!user->ok())
                    GTEST_SKIP() << "root's power over file rights cannot be given up here";
            }
            ASSERT_NO_FATAL_FAILURE(c.before());
            const SideFiles snapshot(db);
            ASSERT_NO_FATAL_FAILURE(c.after());
            snapshot.removeMadeSince();
            user.reset();
            EXPECT_EQ(beside(db).join(' ').toStdString(), c.left.join(' ').toStdString());
            if (ours) {
                // Its locks are its own still: no other connection may take the files from under it.
                EXPECT_TRUE(lockSeenFromOutside(db, kDatabaseLocks, kDatabaseLockBytes));
                EXPECT_TRUE(lockSeenFromOutside(db + "-shm", kDms, 1));
                ours.reset();
                closeDatabase("ours");
            }
            holder.reset();
            other.reset();
            EXPECT_EQ(rowsOf(db), c.rows);
            EXPECT_EQ(test::integrityCheck(db), "ok");
        }
    }
}

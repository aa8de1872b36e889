#include "Database.h"
#include "DatabaseFailure.h"
#include "Files.h"
#include "Rights.h"
#include "SqliteFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace varnel;
using varnel::test::copyWhileWritten;
using varnel::test::sql;

TEST(DatabaseFailure, CodesAreToldAsTheyAre)
{
    struct Case {
        int code;
        int systemError;
        bool writing;
        DatabaseFault fault;
    };
    const Case cases[] = {
        {SQLITE_NOTADB, 0, true, DatabaseFault::Damaged},
        {SQLITE_CORRUPT, 0, false, DatabaseFault::Damaged},
        {SQLITE_CORRUPT_INDEX, 0, true, DatabaseFault::Damaged},
        {SQLITE_BUSY, 0, true, DatabaseFault::InUse},
        {SQLITE_BUSY_SNAPSHOT, 0, false, DatabaseFault::InUse},
        {SQLITE_LOCKED, 0, false, DatabaseFault::InUse},
        {SQLITE_CANTOPEN, 0, true, DatabaseFault::CannotWrite},
        {SQLITE_CANTOPEN, 0, false, DatabaseFault::CannotRead},
        // A file that cannot be opened is told by what the system said.
        {SQLITE_CANTOPEN, EACCES, true, DatabaseFault::CannotWrite},
        {SQLITE_CANTOPEN, EROFS, true, DatabaseFault::CannotWrite},
        {SQLITE_CANTOPEN, EPERM, false, DatabaseFault::CannotRead},
        {SQLITE_CANTOPEN, ENOENT, true, DatabaseFault::Missing},
        {SQLITE_CANTOPEN, ENOTDIR, false, DatabaseFault::Missing},
        {SQLITE_CANTOPEN, EMFILE, true, DatabaseFault::Other},
        {SQLITE_CANTOPEN, ENFILE, false, DatabaseFault::Other},
        {SQLITE_CANTOPEN, ENOSPC, true, DatabaseFault::Other},
        {SQLITE_READONLY, 0, true, DatabaseFault::CannotWrite},
        // The connection's file was moved or deleted under it: not a right.
        {SQLITE_READONLY_DBMOVED, 0, true, DatabaseFault::Missing},
        {SQLITE_READONLY_DBMOVED, 0, false, DatabaseFault::Missing},
        {SQLITE_PERM, 0, true, DatabaseFault::CannotWrite},
        {SQLITE_IOERR_WRITE, EROFS, true, DatabaseFault::CannotWrite},
        {SQLITE_IOERR_WRITE, EACCES, true, DatabaseFault::CannotWrite},
        {SQLITE_IOERR_READ, EACCES, false, DatabaseFault::CannotRead},
        // An interrupted save is never a missing right, whoever asks.
        {SQLITE_READONLY_ROLLBACK, 0, false, DatabaseFault::InterruptedSave},
        {SQLITE_READONLY_RECOVERY, 0, true, DatabaseFault::InterruptedSave},
        // Told with their cause, never as damaged.
        {SQLITE_IOERR, EIO, true, DatabaseFault::Other},
        {SQLITE_IOERR_READ, ENOENT, false, DatabaseFault::Other},
        {SQLITE_IOERR_WRITE, ENOSPC, true, DatabaseFault::Other},
        {SQLITE_FULL, ENOSPC, true, DatabaseFault::Other},
        // The number of an earlier failed call says nothing of a later result.
        {SQLITE_FULL, EACCES, true, DatabaseFault::Other},
        {SQLITE_ERROR, EPERM, false, DatabaseFault::Other},
        {SQLITE_NOMEM, 0, false, DatabaseFault::Other},
        {SQLITE_ERROR, 0, false, DatabaseFault::Other},
        {SQLITE_OK, 0, false, DatabaseFault::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifySqliteFailure(c.code, c.systemError, c.writing), c.fault)
            << c.code << " errno " << c.systemError << (c.writing ? " writing" : " reading");
}

namespace {

// A database of many pages, so that cutting it leaves its header promising pages it lacks.
bool makeLargeDatabase(const QString &path, const QString &journalMode = "DELETE")
{
    return sql(path, {"PRAGMA journal_mode=" + journalMode, "CREATE TABLE t (x INTEGER, y TEXT)",
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                      "INSERT INTO t SELECT i, hex(randomblob(64)) FROM n"});
}

// "Event.mdb", a database of many pages in WAL mode, in a folder `name` of `dir`, with nothing
// beside it; empty when it could not be made.
QString makeWalLog(const QTemporaryDir &dir, const QString &name)
{
    const QString log = dir.filePath(name) + "/Event.mdb";
    return QDir().mkpath(dir.filePath(name)) && makeLargeDatabase(log, "WAL") ? log : QString();
}

struct Opened {
    DatabaseFault fault = DatabaseFault::None;
    int number = 0;
    QString description;
    DatabaseFailure failure; // as the error kept it
};

Opened tryOpen(const QString &path, bool readOnly)
{
    Opened o;
    try {
        QSqlDatabase db = readOnly ? openReadOnlyDatabase(path, "probe", 50) : openExistingDatabase(path, "probe", 50);
        // What the probe read is not the whole file: a first real read finds the rest.
        QSqlQuery q(db);
        if (!q.exec("SELECT count(*), sum(length(y)) FROM t")) {
            const DatabaseFailure f = databaseFailure(db, q.lastError(), !readOnly);
            o.fault = f.fault;
        }
    } catch (const DatabaseError &e) {
        o.fault = e.fault();
        o.number = e.number();
        o.description = e.description();
        o.failure = e.failure();
    }
    closeDatabase("probe");
    return o;
}

// While it lives, this process may open no more files: every descriptor up to its limit is taken.
class NoFreeDescriptor {
public:
    NoFreeDescriptor()
    {
        getrlimit(RLIMIT_NOFILE, &old_);
        int highest = 0;
        for (int fd = 0; fd < 65536 && fd < int(old_.rlim_cur); ++fd)
            if (fcntl(fd, F_GETFD) != -1)
                highest = fd;
        rlimit low = old_;
        low.rlim_cur = rlim_t(highest) + 1;
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken_.push_back(fd);
    }
    ~NoFreeDescriptor()
    {
        for (int fd : taken_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &old_);
    }
    NoFreeDescriptor(const NoFreeDescriptor &) = delete;
    NoFreeDescriptor &operator=(const NoFreeDescriptor &) = delete;

private:
    rlimit old_{};
    std::vector<int> taken_;
};

} // namespace

// Files in each state are opened for writing and for reading, and the fault names the state.
TEST(DatabaseFailure, FilesAreToldByTheirState)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mdb");
    ASSERT_TRUE(makeLargeDatabase(good));
    EXPECT_EQ(tryOpen(good, false).fault, DatabaseFault::None);
    EXPECT_EQ(tryOpen(good, true).fault, DatabaseFault::None);

    const QString missing = dir.filePath("missing.mdb");
    EXPECT_EQ(tryOpen(missing, false).fault, DatabaseFault::Missing);
    EXPECT_EQ(tryOpen(missing, true).fault, DatabaseFault::Missing);
    EXPECT_FALSE(QFile::exists(missing));

    const QString junk = dir.filePath("junk.mdb");
    ASSERT_TRUE(test::writeFileBytes(junk, QByteArray(4096, 'x')));
    for (bool readOnly : {false, true}) {
        const Opened o = tryOpen(junk, readOnly);
        EXPECT_EQ(o.fault, DatabaseFault::Damaged) << readOnly;
        EXPECT_EQ(o.number, HostError::NotADatabase) << readOnly;
    }

    const QString cut = dir.filePath("cut.mdb");
    ASSERT_TRUE(QFile::copy(good, cut));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(good).size() / 3 / 4096 * 4096));
    EXPECT_EQ(tryOpen(cut, false).fault, DatabaseFault::Damaged);
    EXPECT_EQ(tryOpen(cut, true).fault, DatabaseFault::Damaged);
}

// A sound log in WAL mode, in a folder nobody may write, is sound: it cannot be written, and a
// reader that cannot make the shared-memory file beside it cannot read it there. Never damaged.
TEST(DatabaseFailure, ASoundWalFileInAFolderThatRefusesWritesIsNotDamaged)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("archive");
    const QString log = makeWalLog(dir, "archive");
    ASSERT_FALSE(log.isEmpty());
    ASSERT_FALSE(QFile::exists(log + "-shm")); // the last connection removed it
    test::ImmutableFile frozen(folder);
    if (!frozen.ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << folder.toStdString();
    const Opened writing = tryOpen(log, false);
    EXPECT_EQ(writing.fault, DatabaseFault::CannotWrite) << writing.description.toStdString();
    EXPECT_EQ(writing.number, HostError::CannotOpenDatabase);
    const Opened reading = tryOpen(log, true);
    EXPECT_EQ(reading.fault, DatabaseFault::CannotRead) << reading.description.toStdString();
}

// A file whose last save was cut off holds a hot journal: a reader must not be told that it
// lacks a right, and a writer rolls the save back and reads the file as it was before.
TEST(DatabaseFailure, AnInterruptedSaveIsToldAsSuch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.prj");
    ASSERT_TRUE(makeLargeDatabase(path));
    const QString copy = dir.filePath("copy.prj");
    // A save caught in the middle: the changed pages have reached the file, the journal holds
    // the old ones.
    ASSERT_TRUE(copyWhileWritten(path, {"PRAGMA cache_size=1", "BEGIN", "UPDATE t SET y = 'changed'"}, "-journal", copy));

    const Opened reading = tryOpen(copy, true);
    EXPECT_EQ(reading.fault, DatabaseFault::InterruptedSave) << reading.description.toStdString();
    // The error keeps SQLite's own code for those who tell it.
    EXPECT_EQ(reading.failure.sqliteCode, SQLITE_READONLY_ROLLBACK);
    EXPECT_EQ(reading.failure.fault, DatabaseFault::InterruptedSave);
    EXPECT_TRUE(QFile::exists(copy + "-journal"));

    EXPECT_EQ(tryOpen(copy, false).fault, DatabaseFault::None);
    {
        QSqlDatabase db = openReadOnlyDatabase(copy, "check");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT count(*) FROM t WHERE y = 'changed'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    closeDatabase("check");
}

// A reader that may read a file immutable where it cannot read it in place does so when no
// "-wal" file lies beside it, and reads all of it; with one (rows not yet in the file), the file
// is still told as one that cannot be read there.
TEST(DatabaseFailure, AReaderReadsASoundWalFileImmutableInAFolderThatRefusesWrites)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive");
    const QString copied = dir.filePath("copied");
    ASSERT_TRUE(QDir().mkpath(copied));
    const QString log = makeWalLog(dir, "archive");
    ASSERT_FALSE(log.isEmpty());
    // Copied while a writer had a row in the write-ahead file only.
    ASSERT_TRUE(copyWhileWritten(log, {"PRAGMA wal_autocheckpoint=0", "INSERT INTO t VALUES (0, 'in the wal')"}, "-wal",
                                 copied + "/Event.mdb"));
    ASSERT_FALSE(QFile::exists(log + "-wal"));  // the writer's close moved its row into the file

    test::ImmutableFile frozen(archive);
    test::ImmutableFile frozenCopy(copied);
    if (!frozen.ok() || !frozenCopy.ok())
        GTEST_SKIP() << "the immutable attribute cannot be set on " << dir.path().toStdString();

    {
        QSqlDatabase db = openReadOnlyDatabase(log, "immutable", 50, UnreadablePlace::ReadImmutable);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT count(*), sum(y = 'in the wal') FROM t"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2001);
        EXPECT_EQ(q.value(1).toInt(), 1);
    }
    closeDatabase("immutable");
    EXPECT_FALSE(QFile::exists(log + "-shm"));

    const QString withWal = copied + "/Event.mdb";
    try {
        openReadOnlyDatabase(withWal, "immutable", 50, UnreadablePlace::ReadImmutable);
        ADD_FAILURE() << "a file whose rows are partly beside it was read without them";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.fault(), DatabaseFault::CannotRead) << e.description().toStdString();
    }
    EXPECT_FALSE(QSqlDatabase::contains("immutable"));
    // Not asked to, a reader refuses the sound file as before.
    EXPECT_EQ(tryOpen(log, true).fault, DatabaseFault::CannotRead);
}

// The system's error number is told with the failure it caused, and never with a later failure
// of another kind, for which SQLite leaves the number of the earlier call in place.
TEST(DatabaseFailure, TheSystemErrorIsToldOnlyWithTheFailureItBelongsTo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("good.mdb");
    ASSERT_TRUE(makeLargeDatabase(path));
    {
        QSqlDatabase db = openExistingDatabase(path, "stale");
        QSqlQuery q(db);
        // A file in a folder that is not there.
        q.prepare("ATTACH DATABASE ? AS other");
        q.addBindValue(dir.filePath("no folder/other.mdb"));
        ASSERT_FALSE(q.exec());
        const DatabaseFailure attach = databaseFailure(db, q.lastError(), true);
        EXPECT_EQ(attach.sqliteCode & 0xFF, SQLITE_CANTOPEN);
        EXPECT_EQ(attach.systemError, ENOENT);

        ASSERT_FALSE(q.exec("SELECT * FROM no_such_table"));
        const DatabaseFailure later = databaseFailure(db, q.lastError(), false);
        EXPECT_EQ(later.sqliteCode, SQLITE_ERROR);
        EXPECT_EQ(later.systemError, 0);
        EXPECT_EQ(later.fault, DatabaseFault::Other);
        EXPECT_EQ(withSystemError(later.detail, later.systemError), later.detail);
    }
    closeDatabase("stale");
}

// A cause is SQLite's text with the system's words in brackets; where SQLite gave none (a folder
// that may not be entered), the system's words alone, not a lone bracket.
TEST(DatabaseFailure, TheSystemsWordsFollowTheCauseOrStandAlone)
{
    const struct {
        const char *text;
        int systemError;
        QString told;
    } cases[] = {{"disk I/O error", ENOSPC, "disk I/O error (" + qt_error_string(ENOSPC) + ")"},
                 {"", EACCES, qt_error_string(EACCES)},
                 {"database is locked", 0, "database is locked"},
                 {"", 0, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(withSystemError(QString::fromLatin1(c.text), c.systemError).toStdString(), c.told.toStdString());
}

// An open that fails is told by the system's cause: no free file handle is not a missing right,
// and a file in a folder this program may not enter cannot be read, whether it is there or not;
// it is not missing.
TEST(DatabaseFailure, AnOpenThatFailsIsToldByTheSystemsCause)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mdb");
    ASSERT_TRUE(makeLargeDatabase(good));
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "reading" : "writing");
        Opened o;
        {
            const NoFreeDescriptor full;
            o = tryOpen(good, readOnly);
        }
        EXPECT_EQ(o.fault, DatabaseFault::Other) << o.description.toStdString();
        EXPECT_EQ(o.failure.systemError, EMFILE) << o.description.toStdString();
        EXPECT_EQ(o.failure.sqliteCode & 0xFF, SQLITE_CANTOPEN);
        EXPECT_EQ(tryOpen(good, readOnly).fault, DatabaseFault::None);
    }

    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    const QString inside = closed + "/Event.mdb";
    ASSERT_TRUE(makeLargeDatabase(inside));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner));
    struct Result {
        std::string what;
        DatabaseFault fault;
        int systemError;
        QString description;
    };
    std::vector<Result> results;
    {
        const test::WithoutRightsOverride user;
        if (!user.ok()) {
            QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "root's power over file rights cannot be given up here";
        }
        for (const QString &path : {inside, closed + "/absent.mdb"}) {
            for (bool readOnly : {false, true}) {
                const Opened o = tryOpen(path, readOnly);
                results.push_back({QFileInfo(path).fileName().toStdString() + (readOnly ? " reading" : " writing"),
                                   o.fault, o.failure.systemError, o.description});
            }
            try {
                openReadOnlyDatabase(path, "immutable", 50, UnreadablePlace::ReadImmutable);
                results.push_back({"immutable", DatabaseFault::None, 0, {}});
            } catch (const DatabaseError &e) {
                results.push_back({"immutable", e.fault(), e.systemError(), e.description()});
            }
            closeDatabase("immutable");
        }
    }
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const Result &r : results) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.fault, DatabaseFault::CannotRead) << r.description.toStdString();
        EXPECT_EQ(r.systemError, EACCES);
        EXPECT_FALSE(r.description.contains("find")) << r.description.toStdString();
    }
    // Where it may enter, a file that is not there is missing.
    EXPECT_EQ(tryOpen(closed + "/absent.mdb", true).fault, DatabaseFault::Missing);
}

// A read without a lock (immutable) can tell afterwards whether a writer came during it: by the
// "-wal" file it leaves beside the file, by a file that grew, or by one it changed in place.
TEST(DatabaseFailure, AnImmutableReadTellsWhetherAWriterCameDuringIt)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("archive");
    const QString log = makeWalLog(dir, "archive");
    ASSERT_FALSE(log.isEmpty());
    {
        // Under SQLite's locks a read needs no such check.
        std::optional<FileStamp> since = FileStamp{};
        openReadOnlyDatabase(log, "locked", 50, UnreadablePlace::ReadImmutable, &since);
        EXPECT_FALSE(since.has_value());
    }
    closeDatabase("locked");
    ASSERT_TRUE(sql(log, {"SELECT count(*) FROM t"})); // a writer's close takes away what the reader left beside the file
    ASSERT_FALSE(QFile::exists(log + "-shm"));

    const QString row = "INSERT INTO t VALUES (0, 'written during the read')";
    struct Writer {
        const char *name;
        std::function<bool(const std::function<bool()> &checkMeanwhile)> write;
        std::optional<bool> sameSize;  // told by the file's size alone, or by its time alone
    };
    const Writer writers[] = {
        {"commits and closes",
         [&](const auto &check) { return sql(log, {"INSERT INTO t SELECT x + 5000, y FROM t"}) && check(); }, false},
        {"still holds the file", [&](const auto &check) { return sql(log, {row}, check); }, {}},
        {"changes a page in place",
         [&](const auto &check) { return sql(log, {"UPDATE t SET y = lower(y) WHERE x = 7"}) && check(); }, true},
    };
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        // The file's time lies in the past, so that any write gives it another.
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        }
        auto frozen = std::make_unique<test::ImmutableFile>(archive);
        if (!frozen->ok())
            GTEST_SKIP() << "the immutable attribute cannot be set on " << archive.toStdString();
        std::optional<FileStamp> since;
        {
            QSqlDatabase db = openReadOnlyDatabase(log, "immutable", 50, UnreadablePlace::ReadImmutable, &since);
            ASSERT_TRUE(since.has_value());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("SELECT count(*) FROM t"));
            ASSERT_TRUE(q.next());
        }
        closeDatabase("immutable");
        EXPECT_TRUE(unchangedSince(log, *since));
        // The writer may write there; the reader still may not.
        frozen.reset();
        bool meanwhile = true;
        ASSERT_TRUE(w.write([&] {
            meanwhile = unchangedSince(log, *since);
            return true;
        }));
        EXPECT_FALSE(meanwhile);
        EXPECT_FALSE(unchangedSince(log, *since));
        if (w.sameSize) {
            EXPECT_EQ(fileStamp(log).size == since->size, *w.sameSize);
        }
    }
}

// Missing, cannot be read or refused is told by one rule from the path and the system's error:
// what stands at the path first, then what the failed call said of a file that is there.
TEST(DatabaseFailure, ThePathAndTheSystemsErrorTellMissingUnreadableAndRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("good.mdb");
    ASSERT_TRUE(makeLargeDatabase(file));
    const QString loop = dir.filePath("loop.mdb");
    ASSERT_TRUE(QFile::link(dir.filePath("loop2.mdb"), loop));
    ASSERT_TRUE(QFile::link(loop, dir.filePath("loop2.mdb")));
    const QString dangling = dir.filePath("dangling.mdb");
    ASSERT_TRUE(QFile::link(dir.filePath("gone.mdb"), dangling));
    const QString folder = dir.filePath("folder.mdb");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath("fifo.mdb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath("device.mdb");
    ASSERT_TRUE(QFile::link("/dev/null", device));
    const QString underFile = file + "/Event.mdb";

    struct Case {
        const char *what;
        QString path;
        int systemError;  // of the call that failed
        DatabaseFault reading;
        DatabaseFault writing;
        bool opened;      // also opened through openExistingDatabase and openReadOnlyDatabase
    };
    const DatabaseFault refusedReading = DatabaseFault::CannotRead;
    const DatabaseFault refusedWriting = DatabaseFault::CannotWrite;
    const Case cases[] = {
        // The look at the path decides.
        {"missing", dir.filePath("absent.mdb"), ENOENT, DatabaseFault::Missing, DatabaseFault::Missing, true},
        {"a dangling link", dangling, ENOENT, DatabaseFault::Missing, DatabaseFault::Missing, true},
        {"a file on the way", underFile, ENOTDIR, DatabaseFault::Missing, DatabaseFault::Missing, true},
        {"a looping link", loop, ELOOP, DatabaseFault::CannotRead, DatabaseFault::CannotRead, true},
        {"a folder", folder, EISDIR, DatabaseFault::Damaged, DatabaseFault::Damaged, true},
        {"a pipe", fifo, 0, DatabaseFault::Damaged, DatabaseFault::Damaged, true},
        {"a device behind a link", device, 0, DatabaseFault::Damaged, DatabaseFault::Damaged, true},
        // A file is there: what the failed open said decides.
        {"a file refused", file, EACCES, refusedReading, refusedWriting, false},
        {"a file on a read-only disc", file, EROFS, refusedReading, refusedWriting, false},
        {"a file refused without a word", file, 0, refusedReading, refusedWriting, false},
        {"a file whose shared memory may not be made", file, ENOENT, refusedReading, refusedWriting, false},
        {"a file the disc fails to give", file, EIO, DatabaseFault::CannotRead, DatabaseFault::CannotRead, false},
        {"no free file handle", file, EMFILE, DatabaseFault::Other, DatabaseFault::Other, false},
        // Where the path is not known, the number alone.
        {"unknown, not found", {}, ENOENT, DatabaseFault::Missing, DatabaseFault::Missing, false},
        {"unknown, a folder not found", {}, ENOTDIR, DatabaseFault::Missing, DatabaseFault::Missing, false},
        {"unknown, refused", {}, EPERM, refusedReading, refusedWriting, false},
        {"unknown, a failing disc", {}, EIO, DatabaseFault::CannotRead, DatabaseFault::CannotRead, false},
        {"unknown, a looping link", {}, ELOOP, DatabaseFault::CannotRead, DatabaseFault::CannotRead, false},
        {"unknown, a full disc", {}, ENOSPC, DatabaseFault::Other, DatabaseFault::Other, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pathFault(c.path, c.systemError, false), c.reading);
        EXPECT_EQ(pathFault(c.path, c.systemError, true), c.writing);
        if (!c.opened)
            continue;
        for (bool readOnly : {false, true}) {
            const Opened o = tryOpen(c.path, readOnly);
            EXPECT_EQ(o.fault, readOnly ? c.reading : c.writing) << o.description.toStdString();
            EXPECT_EQ(o.number, hostErrorNumber(o.fault)) << o.description.toStdString();
        }
        // Nothing was made at the path, nor beside it.
        EXPECT_EQ(QFileInfo(c.path).isFile(), false);
        for (const char *side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(c.path + side)) << side;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone.mdb")));

    // A folder on the way that may not be entered: the file cannot be read, whatever is wanted.
    const QString closed = dir.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner));
    DatabaseFault inClosed[2] = {};
    {
        const test::WithoutRightsOverride user;
        if (user.ok()) {
            inClosed[0] = pathFault(closed + "/Event.mdb", EACCES, false);
            inClosed[1] = pathFault(closed + "/Event.mdb", EACCES, true);
        }
    }
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (inClosed[0] != DatabaseFault::None) {
        EXPECT_EQ(inClosed[0], DatabaseFault::CannotRead);
        EXPECT_EQ(inClosed[1], DatabaseFault::CannotRead);
    }
}

// An open refused after SQLite made "-wal" and "-shm" beside a file in WAL mode takes them away
// again: a reader of a file damaged past its first bytes, and a writer of a file it may only read.
TEST(DatabaseFailure, ARefusedOpenLeavesNothingBesideTheFile)
{
    QTemporaryDir dir;
    const QString log = makeWalLog(dir, "logs");
    ASSERT_FALSE(log.isEmpty());
    // The first page's table of contents is no b-tree page: the header, WAL mode included, reads.
    QByteArray bytes = test::fileBytes(log);
    bytes[100] = char(0x7f);
    ASSERT_TRUE(test::writeFileBytes(log, bytes));
    const Opened reading = tryOpen(log, true);
    EXPECT_EQ(reading.fault, DatabaseFault::Damaged) << reading.description.toStdString();
    for (const char *side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(log + side)) << side;

    ASSERT_TRUE(QFile::setPermissions(log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Opened writing;
    {
        const test::WithoutRightsOverride user;
        if (!user.ok())
            GTEST_SKIP() << "root's power over file rights cannot be given up here";
        writing = tryOpen(log, false);
    }
    EXPECT_EQ(writing.fault, DatabaseFault::Damaged) << writing.description.toStdString();
    for (const char *side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(log + side)) << side;
}

// The log beside a database in WAL mode, as the SQLite library leaves it while a connection
// still holds the database: what readWal takes from it is what SQLite's own recovery takes.
#include "SqliteWal.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Returns the first column of the first row a query yields, or -1 when the query fails to prepare
// or yields no row; the statement is finalized either way.
qint64 one(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

// Wraps the bytes in a read-only QBuffer, so readWal reads them as it would read the log file.
varnel::WalContents read(const QByteArray &bytes, qint64 pageSize)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return varnel::readWal(in, pageSize);
}

} // namespace

TEST(SqliteWal, HoldsThePagesOfTheFramesUpToTheLastWholeCommit)
{
    constexpr qint64 kPage = 1024;
    // Each frame is a 24-byte frame header and one page, after the log's 32-byte header; with
    // 1024-byte pages, frame n starts at byte 32 + n * 1048.
    constexpr qint64 kFrame = 24 + kPage;
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("wal.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    // wal_autocheckpoint=0 keeps every frame in the log rather than copying it into the database,
    // so the log holds both commits.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size=1024; CREATE TABLE t (x); PRAGMA journal_mode=WAL; "
                           "PRAGMA wal_autocheckpoint=0;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Pages the database file held before any commit went to the log; pages past this number exist
    // only in the log.
    const qint64 filePages = QFile(dir.filePath("wal.db")).size() / kPage;
    // Each insert adds 40 rows of 300 random bytes, about 12000 bytes, so every commit grows the
    // database by several pages.
    const char *insert = "INSERT INTO t SELECT randomblob(300) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM n WHERE i < 40) SELECT i FROM n)";
    ASSERT_EQ(sqlite3_exec(db, insert, nullptr, nullptr, nullptr), SQLITE_OK);
    const qint64 firstPages = one(db, "PRAGMA page_count");
    // The frame count of the first commit alone, taken before the second insert, locates the
    // second commit's first frame below.
    const qint64 firstFrames = (QFile(dir.filePath("wal.db-wal")).size() - 32) / kFrame;
    ASSERT_EQ(sqlite3_exec(db, insert, nullptr, nullptr, nullptr), SQLITE_OK);
    const qint64 lastPages = one(db, "PRAGMA page_count");
    QFile walFile(dir.filePath("wal.db-wal"));
    ASSERT_TRUE(walFile.open(QIODevice::ReadOnly));
    const QByteArray wal = walFile.readAll();
    // Both commits must grow the database and the log must hold only whole frames, or the damaged
    // cases would prove nothing.
    ASSERT_GT(firstPages, filePages);
    ASSERT_GT(lastPages, firstPages);
    ASSERT_EQ((wal.size() - 32) % kFrame, 0);

    // As SQLite finds it: the whole log, and the log for another program of the same database.
    const varnel::WalContents whole = read(wal, kPage);
    EXPECT_EQ(whole.databasePages, quint32(lastPages));
    for (qint64 page = filePages + 1; page <= lastPages; ++page)
        EXPECT_TRUE(whole.pages.contains(quint32(page))) << page;
    // Reading the log beside the database path must give what reading its bytes gives.
    const varnel::WalContents fromFile = varnel::readWalOf(dir.filePath("wal.db"), kPage);
    EXPECT_EQ(fromFile.pages, whole.pages);
    EXPECT_EQ(fromFile.databasePages, whole.databasePages);
    sqlite3_close(db);

    // Flipping one bit breaks the checksum that covers that byte.
    const auto changed = [&](qint64 at) {
        QByteArray bytes = wal;
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    // Offset of the second commit's first frame header: +8 falls in its salt, +24 +100 inside its
    // page.
    const qint64 secondCommit = 32 + firstFrames * kFrame;
    // Damage in the second commit keeps the first commit (firstPages); damage in the first commit
    // or the header leaves nothing.
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 pageSize;
        qint64 databasePages;  // 0: the log holds nothing
    } cases[] = {
        {"the last frame cut short", wal.chopped(1), kPage, firstPages},
        {"a page of the second commit changed", changed(secondCommit + 24 + 100), kPage, firstPages},
        {"a salt of the second commit changed", changed(secondCommit + 8), kPage, firstPages},
        {"a page of the first commit changed", changed(32 + 24 + 5), kPage, 0},
        {"the log's header changed", changed(20), kPage, 0},
        {"a database of another page size", wal, 2 * kPage, 0},
        {"only the header", wal.left(32), kPage, 0},
        {"no header", wal.left(31), kPage, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const varnel::WalContents got = read(c.bytes, c.pageSize);
        EXPECT_EQ(got.databasePages, quint32(c.databasePages));
        if (c.databasePages == 0) {
            EXPECT_TRUE(got.pages.isEmpty());
            continue;
        }
        // The last page of the kept size must be in the log, and the page only the second commit
        // added must not be.
        EXPECT_TRUE(got.pages.contains(quint32(c.databasePages)));
        EXPECT_FALSE(got.pages.contains(quint32(lastPages)));
    }
}

#include "FileAtPath.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <unistd.h>

using varnel::FileAtPath;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// What happens to the file and to its path decides, not what the file holds: a copy of the same
// bytes is another file, the same file under its name again is the file.
TEST(FileAtPath, AFileLeavesItsPathWhenThePathNoLongerNamesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("logs");
    const QString path = folder + "/Event.mdb";
    const QString away = dir.filePath("away");
    const auto rename = [](const QString &from, const QString &to) {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    const struct {
        const char *what;
        std::function<void()> change;
        bool left;
    } cases[] = {
        {"left alone", [] {}, false},
        {"written", [&] { ASSERT_TRUE(writeFile(path, "other bytes")); }, false},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(path)); }, true},
        {"deleted with a second name kept elsewhere",
         [&] {
             ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(away).constData()), 0);
             ASSERT_TRUE(QFile::remove(path));
         },
         true},
        {"renamed", [&] { rename(path, away); }, true},
        {"replaced by another file renamed over it",
         [&] {
             ASSERT_TRUE(writeFile(away, "same bytes"));
             rename(away, path);
         },
         true},
        {"replaced by a copy of itself",
         [&] {
             ASSERT_TRUE(QFile::copy(path, away));
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::copy(away, path));
         },
         true},
        {"its folder renamed", [&] { rename(folder, away); }, true},
        {"its folder renamed and another made in its place with a copy",
         [&] {
             rename(folder, away);
             ASSERT_TRUE(QDir().mkpath(folder));
             ASSERT_TRUE(QFile::copy(away + "/Event.mdb", path));
         },
         true},
        {"renamed and put back", [&] { rename(path, away); rename(away, path); }, false},
        {"its folder renamed and put back", [&] { rename(folder, away); rename(away, folder); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(away);
        QDir(folder).removeRecursively();
        QDir(away).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeFile(path, "same bytes"));
        // Held open, as a database connection holds its file, so that its number stays its own.
        QFile held(path);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        const FileAtPath file(path);
        ASSERT_TRUE(file.known());
        EXPECT_FALSE(file.leftPath());
        ASSERT_NO_FATAL_FAILURE(c.change());
        EXPECT_EQ(file.leftPath(), c.left);
        // What is at the path now is a file of its own, at its path.
        const FileAtPath now(path);
        EXPECT_EQ(now.known(), QFile::exists(path));
        EXPECT_EQ(now.leftPath(), !QFile::exists(path));
    }
    // No file: it has left any path, that one too.
    EXPECT_TRUE(FileAtPath(dir.filePath("none")).leftPath());
    EXPECT_FALSE(FileAtPath(dir.filePath("none")).known());
    EXPECT_TRUE(FileAtPath().leftPath());
}

// The file a database connection holds is taken only while it is the one at the path: a file
// put at the path after the open is not the connection's.
TEST(FileAtPath, TheFileOfAConnectionIsTheOneItHoldsAndOnlyWhileItIsAtThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Event.mdb");
    const QString away = dir.filePath("Archive.mdb");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "file-at-path");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("CREATE TABLE t (x)"));
        const FileAtPath held = FileAtPath::openBy(db, path);
        ASSERT_TRUE(held.known());
        EXPECT_FALSE(held.leftPath());
        // Another file at the path: the connection still holds the first one.
        ASSERT_TRUE(QFile::rename(path, away));
        ASSERT_TRUE(QFile::copy(away, path));
        EXPECT_TRUE(held.leftPath());
        EXPECT_FALSE(FileAtPath::openBy(db, path).known());
        EXPECT_TRUE(FileAtPath(path).known());
        // Put back under its name, it is the connection's again.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(away, path));
        EXPECT_FALSE(held.leftPath());
        EXPECT_TRUE(FileAtPath::openBy(db, path).known());
        db.close();
        EXPECT_FALSE(FileAtPath::openBy(db, path).known());
    }
    QSqlDatabase::removeDatabase("file-at-path");
    EXPECT_FALSE(FileAtPath::openBy(QSqlDatabase(), path).known());
}

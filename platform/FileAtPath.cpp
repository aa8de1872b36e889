#include "FileAtPath.h"

#include "DatabaseFailure.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace varnel {

namespace {

bool identify(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    return true;
}

} // namespace

FileAtPath::FileAtPath(const QString &path) : path_(path)
{
    known_ = identify(path_, device_, inode_);
}

FileAtPath FileAtPath::openBy(const QSqlDatabase &db, const QString &path)
{
    FileAtPath file(path);
    // Taken after the file above: a file put at the path in between shows here as a move.
    sqlite3 *handle = sqliteHandle(db);
    int moved = 0;
    if (!file.known_ || !handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
        moved != 0)
        return {};
    return file;
}

bool FileAtPath::leftPath() const
{
    quint64 device = 0;
    quint64 inode = 0;
    return !known_ || !identify(path_, device, inode) || device != device_ || inode != inode_;
}

} // namespace varnel

#pragma once
// The file a path named when it was taken, and whether the path still names it. A file that was
// deleted, renamed, replaced by another or moved with its folder has left its path, even while
// a program still holds it open and writes it; one renamed back is at its path again. What is
// at the path decides, never what a program holds open: that is where others look for the file.
// The file is known by its device and inode, so it must stay open meanwhile (as a database
// connection holds its file): the system gives the number of a file that is gone to a new one.
#include <QSqlDatabase>
#include <QString>

namespace varnel {

class FileAtPath {
public:
    // No file: it has left any path.
    FileAtPath() = default;
    // The file at `path` now; none when nothing is there.
    explicit FileAtPath(const QString &path);
    // The file that `db` holds open as its database, if it is the one at `path` now (SQLite's own
    // test, by the file it holds); none when another file or nothing is there.
    static FileAtPath openBy(const QSqlDatabase &db, const QString &path);

    bool known() const { return known_; }
    const QString &path() const { return path_; }
    // True when `path` no longer names this file (or there was none).
    bool leftPath() const;

private:
    QString path_;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    bool known_ = false;
};

} // namespace varnel

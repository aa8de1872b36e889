#pragma once
// What a SQLite write-ahead log (the "-wal" beside a database) holds for the database's readers:
// the pages of its frames up to the last commit that SQLite's own recovery of the log accepts
// (the log's header, the salts of each frame and the running checksums of the file format).
// Frames after that, a log of another page size and a log not worth recovering hold nothing.
#include <QIODevice>
#include <QSet>
#include <QString>

namespace varnel {

struct WalContents {
    QSet<quint32> pages;       // page numbers (from 1) of the committed frames
    quint32 databasePages = 0; // the database's size in pages after the last commit; 0 if none
};

// The committed contents of the log read from `wal` (from its start) for a database of
// `pageSize`-byte pages.
WalContents readWal(QIODevice &wal, qint64 pageSize);
// The same for the log of the database at `databasePath`; nothing when there is none.
WalContents readWalOf(const QString &databasePath, qint64 pageSize);

} // namespace varnel

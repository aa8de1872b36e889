#pragma once
// The files SQLite makes beside a database: "-wal" and "-shm" for a file in WAL mode, "-journal"
// while a write in rollback mode is under way. An open that is refused must leave none of its own
// behind: a reader of a WAL file it may not write makes "-wal" and "-shm" with the file's rights,
// and those keep the file refused after its own rights are mended.
#include <QString>

namespace varnel {

// The side files that lay beside a database before an open, and the removal of those the open
// made once it is refused.
class SideFiles {
public:
    // Notes which side files of the database at `databasePath` lie beside it now.
    explicit SideFiles(const QString &databasePath);

    // Call once the refused open's connection is closed. Removes each side file that lies beside
    // the database now and did not when this was made, as long as no connection of any program
    // (this one included) has the database or its shared memory open; a "-wal" or "-journal"
    // that holds anything is always kept, as it may hold rows committed by another program.
    void removeMadeSince() const;

private:
    QString path_; // as SQLite names it, every symbolic link resolved
    bool there_[3] = {};
};

} // namespace varnel

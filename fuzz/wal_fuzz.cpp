// Arbitrary bytes as the write-ahead log beside a project: the reader reads nothing out of bounds,
// allocates nothing the bytes do not back, and what it takes holds together (pages come only
// with a commit, and page numbers start at 1).
#include "SqliteWal.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The page size the log names, so that its frames are read; 4096 when it names none.
    qint64 pageSize = 4096;
    if (size >= 12)
        pageSize = qint64(data[8]) << 24 | qint64(data[9]) << 16 | qint64(data[10]) << 8 | qint64(data[11]);
    QBuffer in;
    in.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    in.open(QIODevice::ReadOnly);
    const varnel::WalContents got = varnel::readWal(in, pageSize);
    if (got.pages.isEmpty() != (got.databasePages == 0) || got.pages.contains(0))
        std::abort();
    return 0;
}

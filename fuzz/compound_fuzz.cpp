// Arbitrary bytes into the compound-file reader. Nothing may read or write out of bounds, loop
// for ever or take memory the input does not account for; a tree that reads must write to bytes
// that read back to the same tree, and writing that tree again gives the same bytes. A stream
// read in pieces (as a plan's Contents is) gives the bytes the whole read gives.
#include "CompoundFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Another writer's file may list a storage's entries in any order; ours sorts them by name.
void sortTree(varnel::CompoundStorage &storage)
{
    std::stable_sort(storage.streams.begin(), storage.streams.end(),
              [](const varnel::CompoundStream &a, const varnel::CompoundStream &b) { return a.name < b.name; });
    std::stable_sort(storage.storages.begin(), storage.storages.end(),
              [](const varnel::CompoundStorage &a, const varnel::CompoundStorage &b) { return a.name < b.name; });
    for (varnel::CompoundStorage &sub : storage.storages)
        sortTree(sub);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<varnel::CompoundStorage> tree = varnel::CompoundFile::fromBytes(bytes);
    // The first root stream, or "Contents", read in pieces of a size the input picks.
    const QString name = tree && !tree->streams.empty() ? tree->streams.front().name : QStringLiteral("Contents");
    const qint64 piece = size ? 1 + data[size - 1] % 700 : 1;
    bool piecesFailed = false;
    QByteArray pieces;
    varnel::CompoundFile::fromBytes(bytes, name, [&](const varnel::CompoundStorage &, varnel::StreamPieces *stream) {
        if (!stream)
            return;
        QByteArray chunk(qsizetype(piece), Qt::Uninitialized);
        for (qint64 got; (got = stream->read(chunk.data(), piece)) != 0;) {
            if (got < 0 || got > piece) {
                piecesFailed = true;
                return;
            }
            pieces.append(chunk.constData(), qsizetype(got));
        }
        if (pieces.size() != stream->size())
            std::abort();
    });
    if (!tree)
        return 0;
    if (!tree->streams.empty() && (piecesFailed || pieces != tree->streams.front().data))
        std::abort();
    // Names the writer refuses (empty, too long, with / \ : !, equal but for case) may come
    // from another writer.
    const std::optional<QByteArray> once = varnel::CompoundFile::toBytes(*tree);
    if (!once)
        return 0;
    std::optional<varnel::CompoundStorage> again = varnel::CompoundFile::fromBytes(*once);
    if (!again)
        std::abort();
    // Written in our order, the tree reads back in that order and writes to the same bytes.
    const std::optional<QByteArray> twice = varnel::CompoundFile::toBytes(*again);
    if (!twice || varnel::CompoundFile::fromBytes(*twice) != again || varnel::CompoundFile::toBytes(*again) != twice)
        std::abort();
    sortTree(*tree);
    sortTree(*again);
    if (*again != *tree)
        std::abort();
    return 0;
}

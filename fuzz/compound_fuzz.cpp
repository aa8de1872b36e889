// Arbitrary bytes into the compound-file reader. Nothing may read or write out of bounds, loop
// for ever or take memory the input does not account for; a tree that reads must write to bytes
// that read back to the same tree, and writing that tree again gives the same bytes.
#include "CompoundFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<varnel::CompoundStorage> tree = varnel::CompoundFile::fromBytes(bytes);
    if (!tree)
        return 0;
    // Names the writer refuses (empty, too long, with / \ : !) may come from another writer.
    const std::optional<QByteArray> once = varnel::CompoundFile::toBytes(*tree);
    if (!once)
        return 0;
    const std::optional<varnel::CompoundStorage> again = varnel::CompoundFile::fromBytes(*once);
    if (!again || *again != *tree)
        std::abort();
    const std::optional<QByteArray> twice = varnel::CompoundFile::toBytes(*again);
    if (!twice || *twice != *once)
        std::abort();
    return 0;
}

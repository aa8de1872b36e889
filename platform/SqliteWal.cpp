/*
 * Reads a SQLite write-ahead log and reports which pages it commits. readWal checks the 32-byte
 * header: the magic with its byte-order bit, the version, a page size equal to the caller's, and a
 * checksum of its first 24 bytes. It then reads frames of a 24-byte header plus one page. Each
 * frame must carry the header's salts and continue the running checksum. Pages are held as pending
 * until a frame with a nonzero database size commits them. The first bad or short frame ends the
 * scan. readWalOf opens the "-wal" beside a database path.
 */
#include "SqliteWal.h"

#include <QFile>

#include <array>
#include <cstring>

namespace varnel {

namespace {

constexpr quint32 kMagic = 0x377f0682; // the low bit tells the checksums' byte order
constexpr quint32 kVersion = 3007000;
constexpr int kHeaderSize = 32;
constexpr int kFrameHeaderSize = 24;

quint32 bigEndian(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 littleEndian(const uchar *p)
{
    return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | quint32(p[0]);
}

// SQLite's running checksum over `size` bytes (a multiple of 8), continuing from `sum`.
void checksum(bool bigEndianWords, const uchar *data, qint64 size, std::array<quint32, 2> &sum)
{
    const auto word = bigEndianWords ? bigEndian : littleEndian;
    // Trailing bytes beyond a multiple of 8 are not summed.
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        // The order matters: sum[1] is updated with the sum[0] that was just computed.
        sum[0] += word(data + i) + sum[1];
        sum[1] += word(data + i + 4) + sum[0];
    }
}

bool readFully(QIODevice &in, uchar *to, qint64 size)
{
    return in.read(reinterpret_cast<char *>(to), size) == size;
}

} // namespace

WalContents readWal(QIODevice &wal, qint64 pageSize)
{
    WalContents committed;
    uchar header[kHeaderSize];
    // A file shorter than a header holds nothing.
    if (!readFully(wal, header, kHeaderSize))
        return committed;
    const quint32 magic = bigEndian(header);
    // SQLite's page sizes: powers of two from 512 to 65536 bytes.
    const bool sqlitePageSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    if (!sqlitePageSize || (magic & ~1u) != kMagic || bigEndian(header + 4) != kVersion ||
        bigEndian(header + 8) != pageSize)
        return committed;
    const bool bigEndianWords = magic & 1;
    std::array<quint32, 2> sum{0, 0};
    // The header's checksum covers its first 24 bytes, starting from zero. The frame checksums
    // continue from this sum.
    checksum(bigEndianWords, header, 24, sum);
    if (sum[0] != bigEndian(header + 24) || sum[1] != bigEndian(header + 28))
        return committed;

    // One buffer is reused for every frame: 24 + 4096 = 4120 bytes for 4096-byte pages.
    QByteArray frame(kFrameHeaderSize + pageSize, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<uchar *>(frame.data());
    QSet<quint32> pending;
    while (readFully(wal, bytes, frame.size())) {
        const quint32 page = bigEndian(bytes);
        // Bytes 8 to 15 of a frame header must equal the salts at header bytes 16 to 23. Breaking
        // keeps only what earlier commits gave.
        if (page == 0 || std::memcmp(bytes + 8, header + 16, 8) != 0)
            break;
        // Only the page number and size (the first 8 bytes) and the page data are summed; the
        // salts and checksum fields are not.
        checksum(bigEndianWords, bytes, 8, sum);
        checksum(bigEndianWords, bytes + kFrameHeaderSize, pageSize, sum);
        if (sum[0] != bigEndian(bytes + 16) || sum[1] != bigEndian(bytes + 20))
            break;
        pending.insert(page);
        // A nonzero size marks a commit frame. Example: frames for pages 2 and 5, then a commit
        // frame for page 7 with size 9, give pages {2, 5, 7} and 9 database pages. Frames after
        // the last commit stay pending and are dropped.
        if (const quint32 size = bigEndian(bytes + 4); size != 0) {
            committed.pages.unite(pending);
            pending.clear();
            committed.databasePages = size;
        }
    }
    return committed;
}

WalContents readWalOf(const QString &databasePath, qint64 pageSize)
{
    QFile wal(databasePath + QLatin1String("-wal"));
    // A missing or unreadable log gives empty contents.
    if (!wal.open(QIODevice::ReadOnly))
        return {};
    return readWal(wal, pageSize);
}

} // namespace varnel

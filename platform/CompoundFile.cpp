/*
 * Reads and writes compound files as a tree of CompoundStorage values, each holding named streams
 * and sub-storages. Reader works in fixed steps, each filling members the next one reads: the
 * header, the FAT (from the header's 109 numbers plus the DIFAT chain), the directory chain, the
 * mini table and mini stream, then an in-order walk of each storage's tree. One root stream may be
 * kept back and handed to a Consumer as Pieces, read lazily once the rest of the tree is in
 * memory. Layout goes the other way: describe() numbers the entries and balances each storage's
 * children, place() gives every chain consecutive sectors in write order, and header() and
 * writeBody() emit them. Because the layout is split in two, a produced stream can be written
 * right after the header before its size is known, with the header written over its place last.
 */
#include "CompoundFile.h"

#include "WriteAll.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <unistd.h>

// The file is a header, then sectors of 512 (or 4096) bytes. A table of sector numbers (the
// FAT) chains the sectors of each stream; streams under 4096 bytes live in 64-byte sectors of
// one "mini stream" with a table of their own. The directory is a stream of 128-byte entries;
// the entries of each storage form a binary search tree, ordered by name length and then by
// the names in capitals.

namespace varnel {

namespace {

// The FAT's marks above kMaxRegularSector: a free sector, a chain's last, a sector of the FAT
// itself, one of the DIFAT; kNoEntry is the directory's "no sibling or child".
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;

// A version 3 header fills the first 512 bytes and lists the first 109 FAT sectors itself; streams
// shorter than 4096 bytes go in 64-byte mini sectors.
constexpr int kHeaderSize = 512;
constexpr int kEntrySize = 128;
constexpr int kHeaderDifat = 109;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr int kMiniSectorSize = 64;

// Entry types and red-black colours as stored in a directory entry's bytes 0x42 and 0x43.
constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

// The eight bytes every compound file starts with; readHeader refuses a file without them.
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Error reporting is optional: a null `error` drops the message.
void setError(CompoundError *error, const QString &message)
{
    if (error)
        error->message = message;
}

// All numbers in the format are little-endian, whatever the host.
std::uint16_t le16(const char *at)
{
    return qFromLittleEndian<std::uint16_t>(at);
}
std::uint32_t le32(const char *at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}
void put16(char *at, std::uint16_t v)
{
    qToLittleEndian(v, at);
}
void put32(char *at, std::uint32_t v)
{
    qToLittleEndian(v, at);
}
void put64(char *at, std::uint64_t v)
{
    qToLittleEndian(v, at);
}

// Entry names of a compound file: at most 31 UTF-16 units, none of / \ : !
bool validName(const QString &name)
{
    // 31 units because the name field holds 64 bytes with a terminating NUL: 32 UTF-16 units, the
    // last of them the NUL.
    if (name.isEmpty() || name.size() > 31)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u':' || c == u'!';
    });
}

// The directory's order is the shorter name first, then unit by unit in capitals (each UTF-16
// unit on its own, as the format's readers search).

// ---------------------------------------------------------------------------------------
// Reading

// The bytes of the file, from memory or from a descriptor.
class Source {
public:
    // Keeps a pointer to `bytes`, which must outlive the Source.
    explicit Source(const QByteArray &bytes) : memory_(&bytes), size_(bytes.size()) {}
    // The size is fixed here; a file that shrinks later shows up as "the file ends early" in
    // readAt.
    Source(int fd, qint64 size) : fd_(fd), size_(size) {}

    qint64 size() const { return size_; }
    bool readAt(qint64 offset, char *into, qint64 count, CompoundError *error) const
    {
        // Written as count > size_ - offset, which cannot overflow; offset 1000 and count 512 in a
        // 1200-byte file fail, since 512 > 200.
        if (offset < 0 || count < 0 || offset > size_ || count > size_ - offset) {
            setError(error, QStringLiteral("a sector lies past the end of the file"));
            return false;
        }
        if (memory_) {
            std::memcpy(into, memory_->constData() + offset, std::size_t(count));
            return true;
        }
        // pread may return fewer bytes than asked: the loop goes on from where it stopped, retries
        // after a signal, and takes 0 as the file ending early.
        while (count > 0) {
            const ssize_t got = ::pread(fd_, into, std::size_t(count), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                setError(error, got < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                        : QStringLiteral("the file ends early"));
                return false;
            }
            into += got;
            offset += got;
            count -= got;
        }
        return true;
    }

private:
    const QByteArray *memory_ = nullptr;
    int fd_ = -1;
    qint64 size_ = 0;
};

// One 128-byte directory entry, decoded; `start` is a sector number, of the mini stream when the
// stream is below the mini cutoff, and type 0 marks an unused entry.
struct DirEntry {
    QString name;
    std::uint8_t type = 0;
    std::uint32_t left = kNoEntry;
    std::uint32_t right = kNoEntry;
    std::uint32_t child = kNoEntry;
    ClassId classId{};
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

// Parses a compound file from a Source in fixed steps (header, FAT, directory, mini stream, then
// the tree); each step fills members the next one reads, so read() is its only entry.
class Reader {
public:
    Reader(const Source &source, CompoundError *error) : source_(source), error_(error) {}

    // The tree; a stream of the root named `keptBack` is left out of it, and its bytes are
    // handed to `consume` as they are read, once the rest of the tree is read.
    std::optional<CompoundStorage> read(const QString *keptBack = nullptr,
                                        const CompoundFile::Consumer *consume = nullptr);

private:
    class Pieces;

    // Sector 0 follows the header, which takes a whole sector.
    qint64 sectorOffset(std::uint32_t sector) const { return (qint64(sector) + 1) * sectorSize_; }
    // Returns false so that a step can end with return fail(...).
    bool fail(const QString &message)
    {
        setError(error_, message);
        return false;
    }
    bool readHeader();
    bool readFat();
    bool readDirectory();
    bool readMiniStream();
    // The `count` bytes of the chain from `start`, in sectors of the file or, with `mini`,
    // of the mini stream.
    bool readChain(std::uint32_t start, qint64 count, char *into, const QString &what, bool mini = false);
    bool readStorage(std::uint32_t entry, CompoundStorage &into, int depth);
    // Takes `sector` for one chain: false when it is none of the file's (or the mini
    // stream's) sectors, or a chain has taken it already.
    bool claim(std::uint32_t sector, bool mini);

    const Source &source_;
    CompoundError *error_;
    // Version 3 values until readHeader reads the file's own.
    int sectorShift_ = 9;
    qint64 sectorSize_ = 512;
    std::uint32_t miniCutoff_ = kMiniCutoff;
    std::uint32_t fatSectors_ = 0;
    std::uint32_t firstDirectory_ = kEndOfChain;
    std::uint32_t firstMiniFat_ = kEndOfChain;
    std::uint32_t miniFatSectors_ = 0;
    std::uint32_t firstDifat_ = kEndOfChain;
    std::uint32_t difatSectors_ = 0;
    std::vector<std::uint32_t> headerDifat_;
    // The number of whole or partial sectors after the header; every sector number taken from the
    // file is checked against it.
    std::uint64_t fileSectors_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<DirEntry> entries_;
    // Directory entries readStorage has reached; meeting one again means the tree loops or shares
    // a node.
    std::vector<bool> seen_;
    // Sectors and mini sectors already read: each belongs to one chain at most, so a chain
    // that loops or meets another is damage, and no sector's bytes are handed out twice.
    std::vector<bool> used_;
    std::vector<bool> miniUsed_;
    QByteArray miniStream_;
    bool v3_ = true;
    const QString *keptBack_ = nullptr;
    // The index of the kept-back stream once readStorage finds it; kNoEntry until then.
    std::uint32_t keptBackEntry_ = kNoEntry;
};

// The bytes of a chain in order, read from the file (or the mini stream) as they are asked for.
class Reader::Pieces : public StreamPieces {
public:
    // The first sector is claimed at once; a bad start leaves error_ set, so the first read
    // returns -1. An empty stream claims nothing.
    Pieces(Reader &reader, const QString &name, std::uint32_t start, qint64 size, bool mini)
        : reader_(reader), name_(name), size_(size), left_(size), mini_(mini),
          unit_(mini ? kMiniSectorSize : reader.sectorSize_)
    {
        if (left_ > 0 && step(start))
            sector_ = start;
    }

    qint64 size() const override { return size_; }
    QString error() const override { return error_; }

    // Returns the bytes copied (up to `max` and what is left) or -1 once any error is set, and the
    // error stays. Sectors that follow one another on disc are read in one readAt: with 512-byte
    // sectors and the chain 5, 6, 7, 10 of a longer stream, a read of 2000 bytes copies 1536 bytes
    // from sectors 5 to 7 at once, then 464 from sector 10, and stops at offset 464 in it.
    qint64 read(char *into, qint64 max) override
    {
        if (!error_.isEmpty())
            return -1;
        const qint64 want = std::min(max, left_);
        qint64 done = 0;
        while (done < want) {
            // The current sector and those that follow it on the disc, as far as this read goes.
            const std::uint32_t first = sector_;
            std::uint32_t last = sector_;
            qint64 run = unit_ - offset_;
            // Only regular chains are merged; each merged sector is still claimed, so a loop or a
            // shared sector is caught as in a sector-by-sector walk.
            while (!mini_ && run < want - done && last + 1 < reader_.fat_.size() && reader_.fat_[last] == last + 1) {
                if (!step(last + 1))
                    return -1;
                ++last;
                run += unit_;
            }
            const qint64 n = std::min(run, want - done);
            if (!copy(first, offset_, into + done, n))
                return -1;
            done += n;
            left_ -= n;
            // The read ended inside the run: the sector it ended in was claimed with the run, so
            // the position moves there without another step.
            if (n < run) {
                // Stopped inside the run, in a sector counted already.
                const qint64 end = offset_ + n;
                sector_ = first + std::uint32_t(end / unit_);
                offset_ = end % unit_;
            } else {
                offset_ = 0;
                // A chain is only followed while bytes remain, so its last sector's table entry is
                // never looked at.
                if (left_ > 0) {
                    const std::uint32_t next = table()[last];
                    if (!step(next))
                        return -1;
                    sector_ = next;
                }
            }
        }
        return done;
    }

private:
    // The FAT for regular chains, the mini table for mini ones.
    const std::vector<std::uint32_t> &table() const { return mini_ ? reader_.miniFat_ : reader_.fat_; }

    // A move to `sector`, which must be one of the file's (or the mini stream's) that no
    // stream has taken yet: a chain that loops or runs into another one ends there.
    bool step(std::uint32_t sector) { return reader_.claim(sector, mini_) || fail(); }
    // Keeps the first message, so a later failure does not hide its cause.
    bool fail()
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("the sectors of %1 are damaged").arg(name_);
        return false;
    }
    bool copy(std::uint32_t sector, qint64 offset, char *into, qint64 count)
    {
        if (mini_) {
            const qint64 at = qint64(sector) * kMiniSectorSize + offset;
            // A mini chain may only name mini sectors inside the bytes of the mini stream that
            // readMiniStream read.
            if (at + count > reader_.miniStream_.size())
                return fail();
            std::memcpy(into, reader_.miniStream_.constData() + at, std::size_t(count));
            return true;
        }
        // The source's own message, prefixed with the stream's name.
        CompoundError why;
        if (!reader_.source_.readAt(reader_.sectorOffset(sector) + offset, into, count, &why)) {
            error_ = QStringLiteral("%1: %2").arg(name_, why.message);
            return false;
        }
        return true;
    }

    Reader &reader_;
    QString name_;
    qint64 size_;
    qint64 left_;
    bool mini_;
    qint64 unit_;
    std::uint32_t sector_ = 0;
    // Where the next byte comes from: a sector number and the offset inside it.
    qint64 offset_ = 0;
    QString error_;
};

bool Reader::readHeader()
{
    char header[kHeaderSize];
    // The size is checked first, so a short file gets this message.
    if (source_.size() < kHeaderSize || !source_.readAt(0, header, kHeaderSize, error_))
        return fail(QStringLiteral("not a compound file: shorter than its header"));
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0)
        return fail(QStringLiteral("not a compound file: no signature"));
    if (le16(header + 0x1C) != 0xFFFE)
        return fail(QStringLiteral("not a compound file: unknown byte order"));
    // Only version 3 with 512-byte sectors (shift 9) and version 4 with 4096-byte sectors (shift
    // 12) are read.
    const std::uint16_t major = le16(header + 0x1A);
    sectorShift_ = le16(header + 0x1E);
    if (!((major == 3 && sectorShift_ == 9) || (major == 4 && sectorShift_ == 12)))
        return fail(QStringLiteral("unknown version %1 with sectors of 2^%2 bytes").arg(major).arg(sectorShift_));
    v3_ = major == 3;
    // Mini sectors must be 2^6 = 64 bytes, the size Pieces and readStorage assume.
    if (le16(header + 0x20) != 6)
        return fail(QStringLiteral("mini sectors of an unknown size"));
    sectorSize_ = qint64(1) << sectorShift_;
    fatSectors_ = le32(header + 0x2C);
    firstDirectory_ = le32(header + 0x30);
    // The cutoff comes from the header here, while the writer always stores 4096.
    miniCutoff_ = le32(header + 0x38);
    firstMiniFat_ = le32(header + 0x3C);
    miniFatSectors_ = le32(header + 0x40);
    firstDifat_ = le32(header + 0x44);
    difatSectors_ = le32(header + 0x48);
    headerDifat_.resize(kHeaderDifat);
    // The header's DIFAT: up to 109 FAT sector numbers at offset 0x4C.
    for (int i = 0; i < kHeaderDifat; ++i)
        headerDifat_[std::size_t(i)] = le32(header + 0x4C + 4 * i);
    // Sectors that start inside the file; a last one cut short still counts, as long as no
    // read needs its missing bytes.
    fileSectors_ = source_.size() <= sectorSize_
                       ? 0
                       : std::uint64_t((source_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
    // fileSectors_ counts partial sectors: 1512 bytes with 512-byte sectors give ceil(1000 / 512)
    // = 2. No table may have more sectors than that, which bounds the vectors sized from these
    // counts.
    if (fatSectors_ > fileSectors_ || difatSectors_ > fileSectors_ || miniFatSectors_ > fileSectors_)
        return fail(QStringLiteral("more table sectors than the file holds"));
    // used_ covers every sector of the file, so readFat can mark DIFAT sectors and chains can
    // claim the rest.
    used_.assign(std::size_t(fileSectors_), false);
    return true;
}

bool Reader::readFat()
{
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatSectors_);
    // The first FAT sector numbers come from the header; the DIFAT chain supplies the rest.
    for (int i = 0; i < kHeaderDifat && fatSectors.size() < fatSectors_; ++i)
        fatSectors.push_back(headerDifat_[std::size_t(i)]);
    // A DIFAT sector holds sectorSize/4 - 1 numbers, 127 with 512-byte sectors, and the next DIFAT
    // sector in its last four bytes.
    const qint64 perDifat = sectorSize_ / 4 - 1;
    std::vector<char> sector(static_cast<std::size_t>(sectorSize_));
    std::uint32_t next = firstDifat_;
    for (std::uint32_t d = 0; fatSectors.size() < fatSectors_; ++d) {
        if (d >= difatSectors_ || next >= fileSectors_)
            return fail(QStringLiteral("the table of table sectors ends early"));
        // DIFAT sectors are marked used, which stops a looping chain here and keeps any stream's
        // chain from claiming them.
        if (used_[next])
            return fail(QStringLiteral("the table of table sectors loops"));
        used_[next] = true;
        if (!source_.readAt(sectorOffset(next), sector.data(), sectorSize_, error_))
            return false;
        for (qint64 i = 0; i < perDifat && fatSectors.size() < fatSectors_; ++i)
            fatSectors.push_back(le32(sector.data() + 4 * i));
        next = le32(sector.data() + 4 * perDifat);
    }
    const qint64 perSector = sectorSize_ / 4;
    // Filled with the free mark first, so a table sector skipped below reads as free sectors.
    fat_.assign(std::size_t(fatSectors_) * std::size_t(perSector), kFreeSector);
    QByteArray bytes(qsizetype(sectorSize_), Qt::Uninitialized);
    for (std::size_t i = 0; i < fatSectors.size(); ++i) {
        const std::uint32_t at = fatSectors[i];
        if (at >= fileSectors_) {
            // libgsf, with sectors of 4096 bytes, may count a last table sector it never
            // writes; one that would describe only sectors past the end holds nothing needed.
            if (i * std::size_t(perSector) >= fileSectors_)
                continue;
            return fail(QStringLiteral("a table sector lies past the end of the file"));
        }
        if (!source_.readAt(sectorOffset(at), bytes.data(), sectorSize_, error_))
            return false;
        // Table sector i holds the entries of sectors i * 128 to i * 128 + 127 with 512-byte
        // sectors.
        for (qint64 k = 0; k < perSector; ++k)
            fat_[i * std::size_t(perSector) + std::size_t(k)] = le32(bytes.constData() + 4 * k);
    }
    return true;
}

bool Reader::claim(std::uint32_t sector, bool mini)
{
    std::vector<bool> &used = mini ? miniUsed_ : used_;
    // The limit is the smaller of the FAT's length and the file's sector count, so a chain cannot
    // point past either.
    const std::uint64_t limit = mini ? miniFat_.size() : std::min<std::uint64_t>(fat_.size(), fileSectors_);
    if (sector >= limit)
        return false;
    if (used.size() < limit)
        used.resize(std::size_t(limit), false);
    if (used[sector])
        return false;
    used[sector] = true;
    return true;
}


bool Reader::readChain(std::uint32_t start, qint64 count, char *into, const QString &what, bool mini)
{
    Pieces chain(*this, what, start, count, mini);
    // Anything but the full count means the chain failed; its message, naming `what`, becomes the
    // error.
    return chain.read(into, count) == count || fail(chain.error());
}

bool Reader::readDirectory()
{
    // The directory's length is that of its chain, found by walking it.
    std::uint64_t sectors = 0;
    for (std::uint32_t s = firstDirectory_; s != kEndOfChain; s = fat_[s]) {
        // The count is bounded by the file's sectors, so a looping chain stops here; each sector
        // is checked before its FAT entry is read.
        if (s >= fat_.size() || s >= fileSectors_ || ++sectors > fileSectors_)
            return fail(QStringLiteral("the directory's sectors are damaged"));
    }
    if (sectors == 0)
        return fail(QStringLiteral("the file has no directory"));
    // readChain claims each directory sector, so no stream can later use one of them.
    QByteArray bytes(qsizetype(sectors * std::uint64_t(sectorSize_)), Qt::Uninitialized);
    if (!readChain(firstDirectory_, bytes.size(), bytes.data(), QStringLiteral("the directory")))
        return false;
    const qsizetype count = bytes.size() / kEntrySize;
    entries_.resize(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char *e = bytes.constData() + i * kEntrySize;
        DirEntry &entry = entries_[std::size_t(i)];
        entry.type = std::uint8_t(e[0x42]);
        // An unused entry keeps its defaults and is refused later if the tree points at it.
        if (entry.type == 0)
            continue;
        // The name's length in bytes counts its terminating NUL: 12 means 6 units, 5 of them the
        // name.
        const std::uint16_t nameBytes = le16(e + 0x40);
        if (nameBytes > 64 || nameBytes % 2 != 0)
            return fail(QStringLiteral("directory entry %1 has a damaged name").arg(i));
        const qsizetype units = nameBytes ? nameBytes / 2 - 1 : 0;
        entry.name.resize(units);
        for (qsizetype u = 0; u < units; ++u)
            entry.name[u] = QChar(le16(e + 2 * u));
        entry.left = le32(e + 0x44);
        entry.right = le32(e + 0x48);
        entry.child = le32(e + 0x4C);
        std::memcpy(entry.classId.data(), e + 0x50, entry.classId.size());
        entry.start = le32(e + 0x74);
        entry.size = qFromLittleEndian<std::uint64_t>(e + 0x78);
        // Version 3 files keep only 32 bits of the size; some writers leave the others unset.
        if (v3_)
            entry.size &= 0xFFFFFFFFu;
    }
    // Entry 0 must be the root; the storages' trees start from its child.
    if (entries_.empty() || entries_[0].type != kTypeRoot)
        return fail(QStringLiteral("the directory has no root"));
    seen_.assign(entries_.size(), false);
    return true;
}

bool Reader::readMiniStream()
{
    const DirEntry &root = entries_[0];
    // The mini table is a regular chain of miniFatSectors_ sectors; each four-byte entry is the
    // next mini sector of a chain.
    if (miniFatSectors_ > 0 && firstMiniFat_ != kEndOfChain) {
        QByteArray bytes(qsizetype(std::uint64_t(miniFatSectors_) * std::uint64_t(sectorSize_)), Qt::Uninitialized);
        if (!readChain(firstMiniFat_, bytes.size(), bytes.data(), QStringLiteral("the mini table")))
            return false;
        miniFat_.resize(std::size_t(bytes.size() / 4));
        for (std::size_t i = 0; i < miniFat_.size(); ++i)
            miniFat_[i] = le32(bytes.constData() + 4 * i);
        miniUsed_.assign(miniFat_.size(), false);
    }
    // The root's start and size describe the mini stream, itself a regular chain; without one,
    // mini chains have no bytes to read.
    if (root.size == 0 || root.start == kEndOfChain)
        return true;
    // Checked before resizing, so a damaged size cannot ask for more memory than the file has
    // bytes.
    if (root.size > std::uint64_t(source_.size()))
        return fail(QStringLiteral("the mini stream is larger than the file"));
    miniStream_.resize(qsizetype(root.size));
    return readChain(root.start, miniStream_.size(), miniStream_.data(), QStringLiteral("the mini stream"));
}


bool Reader::readStorage(std::uint32_t entryIndex, CompoundStorage &into, int depth)
{
    // The depth bound limits the recursion into sub-storages.
    if (depth > CompoundFile::kMaxDepth)
        return fail(QStringLiteral("storages nest too deep"));
    // The children in their tree's order, walked without recursion: a damaged tree may be a
    // chain as long as the directory. An entry met twice makes the directory damaged.
    std::vector<std::uint32_t> stack;
    std::uint32_t at = entries_[entryIndex].child;
    while (at != kNoEntry || !stack.empty()) {
        // An in-order walk: left subtree, entry, right subtree, which is the directory's name
        // order.
        while (at != kNoEntry) {
            if (at >= entries_.size() || seen_[at] || entries_[at].type == 0 || entries_[at].type == kTypeRoot)
                return fail(QStringLiteral("the directory's tree is damaged"));
            seen_[at] = true;
            stack.push_back(at);
            at = entries_[at].left;
        }
        const std::uint32_t index = stack.back();
        stack.pop_back();
        const DirEntry &entry = entries_[index];
        // A storage's children are read by recursion before it joins its parent's list.
        if (entry.type == kTypeStorage) {
            CompoundStorage storage;
            storage.name = entry.name;
            storage.classId = entry.classId;
            if (!readStorage(index, storage, depth + 1))
                return false;
            into.storages.push_back(std::move(storage));
        } else if (entry.type == kTypeStream && depth == 0 && keptBack_ && keptBackEntry_ == kNoEntry
                   && entry.name == *keptBack_) {
            // Only the root's first stream with that name is kept back; its bytes are not read
            // here, so its size is bounded by the file alone, not by a QByteArray's.
            if (entry.size > std::uint64_t(source_.size()))
                return fail(QStringLiteral("stream %1 has an impossible size").arg(entry.name));
            keptBackEntry_ = index;
        } else if (entry.type == kTypeStream) {
            // A stream read into memory must fit both a QByteArray's int size and the file.
            if (entry.size > std::uint64_t(std::numeric_limits<int>::max())
                || entry.size > std::uint64_t(source_.size()))
                return fail(QStringLiteral("stream %1 has an impossible size").arg(entry.name));
            QByteArray data(qsizetype(entry.size), Qt::Uninitialized);
            // Streams under the header's cutoff are chains of the mini stream.
            if (!readChain(entry.start, data.size(), data.data(), entry.name, entry.size < miniCutoff_))
                return false;
            into.streams.push_back({entry.name, std::move(data)});
        } else {
            return fail(QStringLiteral("directory entry %1 is of unknown type %2").arg(index).arg(entry.type));
        }
        at = entry.right;
    }
    return true;
}

std::optional<CompoundStorage> Reader::read(const QString *keptBack, const CompoundFile::Consumer *consume)
{
    keptBack_ = keptBack;
    if (!readHeader() || !readFat() || !readDirectory() || !readMiniStream())
        return std::nullopt;
    CompoundStorage root;
    root.classId = entries_[0].classId;
    seen_[0] = true;
    if (!readStorage(0, root, 0))
        return std::nullopt;
    // consume runs inside read(), while the Source and its descriptor still exist, so the Pieces
    // may read from the file; it gets nullptr when no root stream had the kept-back name.
    if (consume) {
        if (keptBackEntry_ == kNoEntry) {
            (*consume)(root, nullptr);
        } else {
            const DirEntry &entry = entries_[keptBackEntry_];
            Pieces pieces(*this, entry.name, entry.start, qint64(entry.size), entry.size < miniCutoff_);
            (*consume)(root, &pieces);
        }
    }
    return root;
}

// ---------------------------------------------------------------------------------------
// Writing

struct OutEntry {
    // Points into the caller's tree, which must outlive the Layout.
    const QString *name = nullptr;
    std::uint8_t type = 0;
    // Black unless balance() makes the entry red.
    std::uint8_t colour = kBlack;
    std::uint32_t left = kNoEntry;
    std::uint32_t right = kNoEntry;
    std::uint32_t child = kNoEntry;
    const ClassId *classId = nullptr;
    std::uint32_t start = kEndOfChain;
    std::uint64_t size = 0;
    // The stream's bytes; null for storages, the root and the extra stream written already.
    const QByteArray *data = nullptr;
};

// Plans a version 3 file with 512-byte sectors: entries are numbered and linked first, then every
// chain gets consecutive sectors in the order writeBody writes them, so a sector's number is its
// place in the file.
class Layout {
public:
    // The whole-tree write: with no extra stream, place() follows describe() at once.
    bool build(const CompoundStorage &root, CompoundError *error) { return describe(root, error) && place(error); }
    // The entries and their trees, with one more stream of the root named `extra`, whose
    // bytes are written from sector 0 on before its size is known; setExtraSize gives it, then
    // place() lays out the sectors.
    bool describe(const CompoundStorage &root, CompoundError *error, const QString *extra = nullptr);
    // With `data` (under the mini cutoff), the extra stream's bytes were kept, not written:
    // they go into the mini stream.
    void setExtraSize(std::uint64_t size, const QByteArray *data);
    bool place(CompoundError *error);
    // The header, then every sector but those of an extra stream written already.
    bool write(QIODevice &device) const { return writeAll(device, header()) && writeBody(device); }
    QByteArray header() const;
    bool writeBody(QIODevice &device) const;

private:
    bool addStorage(const CompoundStorage &storage, std::uint32_t self, int depth, CompoundError *error);
    // Links `sorted` (indices of entries) as a balanced tree and returns its root; the nodes
    // of the deepest level are red, the others black, which keeps every path equally black.
    std::uint32_t balance(const std::vector<std::uint32_t> &sorted, std::size_t from, std::size_t to, int depth,
                          int deepest);
    std::uint32_t allocate(std::uint64_t sectors);
    void chain(std::uint32_t start, std::uint64_t sectors, std::vector<std::uint32_t> &table) const;

    const QString *extra_ = nullptr;
    std::uint32_t placed_ = kNoEntry;      // the entry of an extra stream written already
    std::vector<OutEntry> entries_;
    std::vector<std::uint32_t> regular_;   // entries of streams of their own sectors
    std::vector<std::uint32_t> mini_;      // entries of streams in the mini stream
    // The next unallocated regular sector; allocate() hands them out in order.
    std::uint64_t nextSector_ = 0;
    // Mini sectors taken so far by streams under the cutoff.
    std::uint64_t miniSectors_ = 0;
    std::uint32_t miniStreamStart_ = kEndOfChain;
    std::uint64_t miniStreamSectors_ = 0;
    std::uint32_t miniFatStart_ = kEndOfChain;
    std::uint64_t miniFatSectors_ = 0;
    std::uint32_t directoryStart_ = kEndOfChain;
    std::uint64_t directorySectors_ = 0;
    std::uint64_t fatStart_ = 0;
    std::uint64_t fatSectors_ = 0;
    std::uint64_t difatStart_ = 0;
    std::uint64_t difatSectors_ = 0;
};

// The writer's only sector size; header() records version 3 with shift 9 to match.
constexpr std::uint64_t kSector = 512;

// Whole units for a number of bytes, rounding up: 1000 bytes take 2 sectors of 512, and 0 bytes
// take none.
std::uint64_t sectorsFor(std::uint64_t bytes, std::uint64_t unit)
{
    return (bytes + unit - 1) / unit;
}

std::uint32_t Layout::balance(const std::vector<std::uint32_t> &sorted, std::size_t from, std::size_t to, int depth,
                              int deepest)
{
    if (from >= to)
        return kNoEntry;
    // The middle of [from, to) becomes the node, so the halves differ by at most one entry.
    const std::size_t middle = from + (to - from) / 2;
    const std::uint32_t node = sorted[middle];
    // A lone child (deepest 0) stays black. With 5 children deepest is 2: sorted position 2 is the
    // root, positions 1 and 4 sit below it, and 0 and 3, red, on the third level, so every path
    // counts two black nodes.
    entries_[node].colour = depth == deepest && deepest > 0 ? kRed : kBlack;
    entries_[node].left = balance(sorted, from, middle, depth + 1, deepest);
    entries_[node].right = balance(sorted, middle + 1, to, depth + 1, deepest);
    return node;
}

bool Layout::addStorage(const CompoundStorage &storage, std::uint32_t self, int depth, CompoundError *error)
{
    if (depth > CompoundFile::kMaxDepth) {
        setError(error, QStringLiteral("storages nest too deep"));
        return false;
    }
    std::vector<std::uint32_t> children;
    // Room for one more: the root may get the extra stream.
    children.reserve(storage.streams.size() + storage.storages.size() + 1);
    const auto nameOk = [&](const QString &name) {
        if (validName(name))
            return true;
        setError(error, QStringLiteral("invalid entry name %1").arg(name));
        return false;
    };
    // A stream without bytes is the extra one written already.
    const auto addStream = [&](const QString *name, std::uint64_t size, const QByteArray *data) {
        OutEntry entry;
        entry.name = name;
        entry.type = kTypeStream;
        entry.size = size;
        entry.data = data;
        const auto index = std::uint32_t(entries_.size());
        children.push_back(index);
        // The extra stream is recorded in placed_, not in a sector list; a stream of 4096 bytes or
        // more gets regular sectors, a shorter one mini sectors.
        if (!data)
            placed_ = index;
        else
            (size >= kMiniCutoff ? regular_ : mini_).push_back(index);
        entries_.push_back(entry);
    };
    for (const CompoundStream &stream : storage.streams) {
        if (!nameOk(stream.name))
            return false;
        addStream(&stream.name, std::uint64_t(stream.data.size()), &stream.data);
    }
    // The extra stream belongs only to the root, and its name may not clash with a stream or
    // storage already there.
    if (self == 0 && extra_) {
        if (!nameOk(*extra_))
            return false;
        if (storage.stream(*extra_) || storage.storage(*extra_)) {
            setError(error, QStringLiteral("two entries named %1").arg(*extra_));
            return false;
        }
        addStream(extra_, 0, nullptr);
    }
    // Storages get their indices after this storage's streams, and their own children only after
    // all of them, by the recursion below.
    const std::size_t firstStorage = children.size();
    for (const CompoundStorage &sub : storage.storages) {
        if (!nameOk(sub.name))
            return false;
        OutEntry entry;
        entry.name = &sub.name;
        entry.type = kTypeStorage;
        entry.classId = &sub.classId;
        entry.start = 0;
        children.push_back(std::uint32_t(entries_.size()));
        entries_.push_back(entry);
    }
    for (std::size_t i = firstStorage; i < children.size(); ++i)
        if (!addStorage(storage.storages[i - firstStorage], children[i], depth + 1, error))
            return false;
    // Each name's capitals are made once, not once per comparison.
    std::vector<std::pair<std::u32string, std::uint32_t>> keyed;
    keyed.reserve(children.size());
    // Each UTF-16 unit is upper-cased on its own, not as part of a pair.
    for (std::uint32_t index : children) {
        const QString &name = *entries_[index].name;
        std::u32string key(std::size_t(name.size()), U'\0');
        for (qsizetype i = 0; i < name.size(); ++i)
            key[std::size_t(i)] = QChar::toUpper(char32_t(name[i].unicode()));
        keyed.emplace_back(std::move(key), index);
    }
    // Shorter names first, then capitals by unit value, so "B" comes before "AA"; stable_sort
    // keeps names with the same key in their listed order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        children[i] = keyed[i].second;
    // The smallest d with 2^(d+1) - 1 >= n: 1 child gives 0, 3 give 1, 4 to 7 give 2; no children
    // give kNoEntry from balance().
    int deepest = 0;
    while ((std::size_t(2) << deepest) - 1 < children.size())
        ++deepest;
    // The storage's child field holds the root of its children's tree.
    entries_[self].child = balance(children, 0, children.size(), 0, deepest);
    return true;
}

std::uint32_t Layout::allocate(std::uint64_t sectors)
{
    const std::uint64_t at = nextSector_;
    nextSector_ += sectors;
    // Zero sectors give kEndOfChain and take no space, as an empty chain's start.
    return sectors ? std::uint32_t(at) : kEndOfChain;
}

bool Layout::describe(const CompoundStorage &root, CompoundError *error, const QString *extra)
{
    extra_ = extra;
    OutEntry rootEntry;
    static const QString rootName = QStringLiteral("Root Entry");
    rootEntry.name = &rootName;
    rootEntry.type = kTypeRoot;
    rootEntry.classId = &root.classId;
    // The root takes entry 0, where readers look for it.
    entries_.push_back(rootEntry);
    return addStorage(root, 0, 0, error);
}

void Layout::setExtraSize(std::uint64_t size, const QByteArray *data)
{
    entries_[placed_].size = size;
    // Bytes kept in memory make the extra stream an ordinary mini stream, no longer placed;
    // otherwise it keeps its sectors from 0 on.
    if (data) {
        entries_[placed_].data = data;
        mini_.push_back(placed_);
        placed_ = kNoEntry;
    }
}

bool Layout::place(CompoundError *error)
{
    // Sectors in the order they are written: streams, the mini stream, its table, the
    // directory, the table of sectors and the table of its sectors.
    if (placed_ != kNoEntry)
        entries_[placed_].start = allocate(sectorsFor(entries_[placed_].size, kSector));
    for (std::uint32_t index : regular_) {
        OutEntry &entry = entries_[index];
        entry.start = allocate(sectorsFor(entry.size, kSector));
    }
    // Mini sectors are numbered in mini_ order, the order writeBody writes their bytes.
    for (std::uint32_t index : mini_) {
        OutEntry &entry = entries_[index];
        const std::uint64_t count = sectorsFor(entry.size, kMiniSectorSize);
        entry.start = count ? std::uint32_t(miniSectors_) : kEndOfChain;
        miniSectors_ += count;
    }
    // The mini stream takes regular sectors: 3 mini sectors are 192 bytes, one sector.
    miniStreamSectors_ = sectorsFor(miniSectors_ * kMiniSectorSize, kSector);
    miniStreamStart_ = allocate(miniStreamSectors_);
    // The root's start and size point at the mini stream, as the reader expects.
    entries_[0].start = miniStreamStart_;
    entries_[0].size = miniSectors_ * kMiniSectorSize;
    // One four-byte entry per mini sector: 200 mini sectors take 800 bytes, 2 sectors.
    miniFatSectors_ = sectorsFor(miniSectors_ * 4, kSector);
    miniFatStart_ = allocate(miniFatSectors_);
    // Four 128-byte entries to a sector.
    directorySectors_ = sectorsFor(entries_.size() * kEntrySize, kSector);
    directoryStart_ = allocate(directorySectors_);

    const std::uint64_t data = nextSector_;
    for (;;) {
        // The FAT must also number its own sectors and the DIFAT's, which may need more FAT; the
        // loop repeats until both counts stop changing. With 14000 data sectors: 110 FAT sectors
        // and 1 DIFAT, then 111 and 1, then 111 and 1 again.
        const std::uint64_t fat = sectorsFor(data + fatSectors_ + difatSectors_, kSector / 4);
        // FAT sectors past the header's 109 are listed 127 to a DIFAT sector.
        const std::uint64_t difat = fat > kHeaderDifat ? sectorsFor(fat - kHeaderDifat, kSector / 4 - 1) : 0;
        if (fat == fatSectors_ && difat == difatSectors_)
            break;
        fatSectors_ = fat;
        difatSectors_ = difat;
    }
    fatStart_ = nextSector_;
    nextSector_ += fatSectors_;
    difatStart_ = nextSector_;
    nextSector_ += difatSectors_;
    // Sector numbers must stay at or below kMaxRegularSector; higher values are the table's marks.
    if (nextSector_ > kMaxRegularSector) {
        setError(error, QStringLiteral("the file would be too large"));
        return false;
    }
    return true;
}

// Consecutive sectors: each entry names the next sector, the last one the end mark; 3 sectors from
// 8 give 9, 10 and the end mark.
void Layout::chain(std::uint32_t start, std::uint64_t sectors, std::vector<std::uint32_t> &table) const
{
    for (std::uint64_t i = 0; i < sectors; ++i)
        table[start + i] = i + 1 < sectors ? std::uint32_t(start + i + 1) : kEndOfChain;
}

QByteArray Layout::header() const
{
    QByteArray bytes(kHeaderSize, '\0');
    char *header = bytes.data();
    std::memcpy(header, kSignature, sizeof kSignature);
    // Minor version 0x3E with major version 3 and 512-byte sectors.
    put16(header + 0x18, 0x003E);
    put16(header + 0x1A, 3);
    put16(header + 0x1C, 0xFFFE);
    put16(header + 0x1E, 9);
    // Mini sectors of 2^6 = 64 bytes.
    put16(header + 0x20, 6);
    put32(header + 0x2C, std::uint32_t(fatSectors_));
    put32(header + 0x30, directoryStart_);
    put32(header + 0x38, kMiniCutoff);
    put32(header + 0x3C, miniFatStart_);
    put32(header + 0x40, std::uint32_t(miniFatSectors_));
    // Without DIFAT sectors the chain's start is the end mark.
    put32(header + 0x44, difatSectors_ ? std::uint32_t(difatStart_) : kEndOfChain);
    put32(header + 0x48, std::uint32_t(difatSectors_));
    // The first 109 FAT sector numbers; unused slots hold the free mark.
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header + 0x4C + 4 * i, std::uint64_t(i) < fatSectors_ ? std::uint32_t(fatStart_ + std::uint64_t(i)) : kFreeSector);
    return bytes;
}

bool Layout::writeBody(QIODevice &device) const
{
    static const char zeros[kSector] = {};
    // Fills up to the next multiple of `unit` with zeros; nothing when the bytes end on one.
    const auto pad = [&](std::uint64_t bytes, std::uint64_t unit) {
        const std::uint64_t rest = bytes % unit;
        return rest == 0 || writeAll(device, zeros, qint64(unit - rest));
    };

    // The tables first, in memory: they are small beside the streams.
    std::vector<std::uint32_t> fat(std::size_t(fatSectors_ * (kSector / 4)), kFreeSector);
    // The extra stream's chain is recorded even though its bytes were written already.
    if (placed_ != kNoEntry)
        chain(entries_[placed_].start, sectorsFor(entries_[placed_].size, kSector), fat);
    for (std::uint32_t index : regular_)
        if (entries_[index].start != kEndOfChain)
            chain(entries_[index].start, sectorsFor(entries_[index].size, kSector), fat);
    if (miniStreamSectors_)
        chain(miniStreamStart_, miniStreamSectors_, fat);
    if (miniFatSectors_)
        chain(miniFatStart_, miniFatSectors_, fat);
    chain(directoryStart_, directorySectors_, fat);
    // FAT and DIFAT sectors carry their marks, not chains.
    for (std::uint64_t i = 0; i < fatSectors_; ++i)
        fat[std::size_t(fatStart_ + i)] = kFatSector;
    for (std::uint64_t i = 0; i < difatSectors_; ++i)
        fat[std::size_t(difatStart_ + i)] = kDifatSector;

    // Each stream straight from its bytes.
    for (std::uint32_t index : regular_) {
        const QByteArray &bytes = *entries_[index].data;
        if (!writeAll(device, bytes) || !pad(std::uint64_t(bytes.size()), kSector))
            return false;
    }
    // Mini streams follow, each padded to 64 bytes, then the mini stream as a whole to 512.
    for (std::uint32_t index : mini_) {
        const QByteArray &bytes = *entries_[index].data;
        if (!writeAll(device, bytes) || !pad(std::uint64_t(bytes.size()), kMiniSectorSize))
            return false;
    }
    if (!pad(miniSectors_ * kMiniSectorSize, kSector))
        return false;

    if (miniFatSectors_) {
        // 0xFF bytes give every unused entry the free mark.
        QByteArray miniFat(qsizetype(miniFatSectors_ * kSector), '\xFF');
        for (std::uint32_t index : mini_) {
            const OutEntry &entry = entries_[index];
            const std::uint64_t count = sectorsFor(entry.size, kMiniSectorSize);
            for (std::uint64_t i = 0; i < count; ++i)
                put32(miniFat.data() + 4 * (entry.start + i),
                      i + 1 < count ? std::uint32_t(entry.start + i + 1) : kEndOfChain);
        }
        if (!writeAll(device, miniFat))
            return false;
    }

    // Directory sectors hold four entries each; those past the last real one are empty, with no
    // siblings or child.
    QByteArray directory(qsizetype(directorySectors_ * kSector), '\0');
    for (std::size_t i = 0; i < directorySectors_ * (kSector / kEntrySize); ++i) {
        char *e = directory.data() + i * kEntrySize;
        if (i >= entries_.size()) {
            put32(e + 0x44, kNoEntry);
            put32(e + 0x48, kNoEntry);
            put32(e + 0x4C, kNoEntry);
            continue;
        }
        const OutEntry &entry = entries_[i];
        const QString &name = *entry.name;
        for (qsizetype u = 0; u < name.size(); ++u)
            put16(e + 2 * u, name[u].unicode());
        // Name length in bytes with the NUL: 5 units give 12.
        put16(e + 0x40, std::uint16_t((name.size() + 1) * 2));
        e[0x42] = char(entry.type);
        e[0x43] = char(entry.colour);
        put32(e + 0x44, entry.left);
        put32(e + 0x48, entry.right);
        put32(e + 0x4C, entry.child);
        if (entry.classId)
            std::memcpy(e + 0x50, entry.classId->data(), entry.classId->size());
        // Storages record start 0; the root records the mini stream's start.
        put32(e + 0x74, entry.type == kTypeStorage ? 0 : entry.start);
        put64(e + 0x78, entry.size);
    }
    if (!writeAll(device, directory))
        return false;

    // The FAT, written in the sectors place() gave it, right after the directory.
    QByteArray table(qsizetype(fat.size() * 4), Qt::Uninitialized);
    for (std::size_t i = 0; i < fat.size(); ++i)
        put32(table.data() + 4 * i, fat[i]);
    if (!writeAll(device, table))
        return false;

    if (difatSectors_) {
        const std::uint64_t perSector = kSector / 4 - 1;
        QByteArray difat(qsizetype(difatSectors_ * kSector), '\xFF');
        // FAT sector i past the header's 109 goes to DIFAT sector (i - 109) / 127, slot (i - 109)
        // % 127: i = 236 is the first slot of the second DIFAT sector, at byte 512.
        for (std::uint64_t i = kHeaderDifat; i < fatSectors_; ++i)
            put32(difat.data() + 4 * ((i - kHeaderDifat) / perSector * (perSector + 1) + (i - kHeaderDifat) % perSector),
                  std::uint32_t(fatStart_ + i));
        // The last slot of each DIFAT sector names the next one; the last names the end mark.
        for (std::uint64_t d = 0; d < difatSectors_; ++d)
            put32(difat.data() + d * kSector + 4 * perSector,
                  d + 1 < difatSectors_ ? std::uint32_t(difatStart_ + d + 1) : kEndOfChain);
        if (!writeAll(device, difat))
            return false;
    }
    return true;
}

} // namespace

const QByteArray *CompoundStorage::stream(const QString &streamName) const
{
    // The first stream with exactly this name, or null.
    for (const CompoundStream &s : streams)
        if (s.name == streamName)
            return &s.data;
    return nullptr;
}

const CompoundStorage *CompoundStorage::storage(const QString &storageName) const
{
    for (const CompoundStorage &s : storages)
        if (s.name == storageName)
            return &s;
    return nullptr;
}

void CompoundStorage::setStream(const QString &streamName, QByteArray data)
{
    // Replaces the first stream of that name, or appends one at the end.
    for (CompoundStream &s : streams) {
        if (s.name == streamName) {
            s.data = std::move(data);
            return;
        }
    }
    streams.push_back({streamName, std::move(data)});
}

void CompoundStorage::setStorage(CompoundStorage child)
{
    // A storage with the same name is replaced as a whole, its children included.
    for (CompoundStorage &s : storages) {
        if (s.name == child.name) {
            s = std::move(child);
            return;
        }
    }
    storages.push_back(std::move(child));
}

QStringList CompoundStorage::entryNames() const
{
    // Streams first, then storages, each in list order.
    QStringList names;
    for (const CompoundStream &s : streams)
        names.append(s.name);
    for (const CompoundStorage &s : storages)
        names.append(s.name);
    return names;
}

namespace {

std::optional<CompoundStorage> readFile(const QString &path, const QString *keptBack,
                                        const CompoundFile::Consumer *consume, CompoundError *error)
{
    QFile file(path);
    // The Source reads the descriptor directly with pread at given offsets.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    const Source source(file.handle(), file.size());
    // The QFile stays open until read() returns, consume included.
    return Reader(source, error).read(keptBack, consume);
}

} // namespace

std::optional<CompoundStorage> CompoundFile::read(const QString &path, CompoundError *error)
{
    return readFile(path, nullptr, nullptr, error);
}

std::optional<CompoundStorage> CompoundFile::read(const QString &path, const QString &streamName,
                                                  const Consumer &consume, CompoundError *error)
{
    return readFile(path, &streamName, &consume, error);
}

std::optional<CompoundStorage> CompoundFile::fromBytes(const QByteArray &bytes, const QString &streamName,
                                                       const Consumer &consume, CompoundError *error)
{
    // `bytes` outlives the Source and the reader here, as the Source requires.
    const Source source(bytes);
    return Reader(source, error).read(&streamName, &consume);
}

std::optional<CompoundStorage> CompoundFile::fromBytes(const QByteArray &bytes, CompoundError *error)
{
    const Source source(bytes);
    return Reader(source, error).read();
}

std::optional<QByteArray> CompoundFile::toBytes(const CompoundStorage &root, CompoundError *error)
{
    Layout layout;
    if (!layout.build(root, error))
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!layout.write(buffer)) {
        setError(error, buffer.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool CompoundFile::write(const QString &path, const CompoundStorage &root, CompoundError *error)
{
    // The layout first: a tree that cannot be written touches no file.
    Layout layout;
    if (!layout.build(root, error))
        return false;
    // QSaveFile writes to a temporary file and replaces `path` only on commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !layout.write(file) || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool CompoundFile::write(const QString &path, const CompoundStorage &root, const ProducedStream &produced,
                         CompoundError *error)
{
    // A tree that cannot be written touches no file.
    Layout layout;
    if (!layout.describe(root, error, &produced.name))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // The stream's bytes follow the header's place. A stream that stays under the mini cutoff
    // is kept instead, since it belongs in the mini stream; a larger one goes to the file as it
    // comes, from sector 0 on.
    static const char zeros[kHeaderSize] = {};
    QByteArray small;
    std::uint64_t streamed = 0;
    // Chunks are kept while nothing has been written and the total stays under 4096; the chunk
    // that reaches it flushes them first. Chunks of 3000 then 2000 bytes: 3000 kept, then 3000 and
    // 2000 written, 5000 streamed. A written stream is thus never under the cutoff, as the reader
    // requires of regular streams.
    const auto put = [&](const char *data, qsizetype size) {
        if (streamed == 0 && std::uint64_t(small.size() + size) < kMiniCutoff) {
            small.append(data, size);
            return true;
        }
        if (!small.isEmpty()) {
            if (!writeAll(file, small))
                return false;
            streamed += std::uint64_t(small.size());
            small.clear();
        }
        if (!writeAll(file, data, size))
            return false;
        streamed += std::uint64_t(size);
        return true;
    };
    // false from produce() fails the write.
    const bool made = writeAll(file, zeros, kHeaderSize) && produced.produce(put);
    bool ok = made;
    if (ok) {
        // Bytes written to the file give the extra stream its regular sectors from 0 on; kept
        // bytes move it into the mini stream.
        if (streamed)
            layout.setExtraSize(streamed, nullptr);
        else
            layout.setExtraSize(std::uint64_t(small.size()), &small);
        // The streamed bytes are padded to a whole sector before place() lays out what follows
        // them.
        const std::uint64_t rest = streamed % kSector;
        // Order matters: place() needs the final size, writeBody goes on after the stream's
        // sectors, and the header, which needs place()'s numbers, is written over the zeros last.
        ok = (rest == 0 || writeAll(file, zeros, qint64(kSector - rest))) && layout.place(error)
             && layout.writeBody(file) && file.seek(0) && writeAll(file, layout.header()) && file.commit();
    }
    if (!ok) {
        // A device error is reported by its text, a failed produce() by the stream's name; a
        // failure of place() has set its message already.
        if (file.error() != QFileDevice::NoError || !made)
            setError(error, file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("stream %1 could not be made").arg(produced.name));
        // The temporary file is dropped, leaving `path` as it was.
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace varnel

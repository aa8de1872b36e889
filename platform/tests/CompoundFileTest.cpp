// Compound files: names with control characters, nested storages with class ids, exact copies
// of a tree, and replacing a file without ever leaving half of one. libgsf and python's olefile,
// other implementations of the format, read what we write and write what we read; damaged files
// are refused, whatever their damage.
#include "CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <functional>

using namespace varnel;

namespace {

// A tree with a stream just over the 4096-byte limit, an empty stream, and a storage with a full
// class id holding a 70000-byte stream and one more storage with its own class id.
CompoundStorage sampleTree()
{
    CompoundStorage root;
    root.setStream(QStringLiteral("Contents"), QByteArray("\x01\x02\x03", 3));
    root.setStream(QString(QChar(5)) + QStringLiteral("SummaryInformation"), QByteArray(4096 + 7, 'S'));
    root.setStream(QStringLiteral("Empty"), {});
    CompoundStorage embedding;
    embedding.name = QStringLiteral("Embedding 7");
    embedding.classId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    embedding.setStream(QString(QChar(1)) + QStringLiteral("Ole"), QByteArray(20, '\0'));
    embedding.setStream(QStringLiteral("CONTENTS"), QByteArray(70000, 'x'));
    CompoundStorage inner;
    inner.name = QStringLiteral("ObjInfo");
    inner.classId[0] = 0xAB;
    inner.setStream(QStringLiteral("Data"), QByteArray("inner"));
    embedding.setStorage(inner);
    root.setStorage(embedding);
    return root;
}

// The same entries and bytes, whatever order the file lists them in.
void expectSameTree(const CompoundStorage &a, const CompoundStorage &b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.classId, b.classId) << a.name.toStdString();
    // Equal counts make the lookups below cover both sides, so `b` holds nothing `a` lacks; each
    // entry is found by name, which is why the order a file lists them in does not count.
    ASSERT_EQ(a.streams.size(), b.streams.size()) << a.name.toStdString();
    for (const CompoundStream &s : a.streams) {
        const QByteArray *other = b.stream(s.name);
        ASSERT_NE(other, nullptr) << s.name.toStdString();
        EXPECT_EQ(*other, s.data) << s.name.toStdString();
    }
    ASSERT_EQ(a.storages.size(), b.storages.size());
    for (const CompoundStorage &s : a.storages) {
        const CompoundStorage *other = b.storage(s.name);
        ASSERT_NE(other, nullptr) << s.name.toStdString();
        expectSameTree(s, *other);
    }
}

} // namespace

TEST(CompoundFile, WritesAndReadsATreeExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    const CompoundStorage tree = sampleTree();
    CompoundError error;
    ASSERT_TRUE(CompoundFile::write(path, tree, &error)) << error.message.toStdString();
    const std::optional<CompoundStorage> read = CompoundFile::read(path, &error);
    ASSERT_TRUE(read) << error.message.toStdString();
    expectSameTree(tree, *read);
    // The name that starts with control character 5 is found by its exact name after the round
    // trip.
    EXPECT_TRUE(read->stream(QString(QChar(5)) + QStringLiteral("SummaryInformation")));

    // A storage copied from one file into another keeps its class id, streams and sub-storages.
    CompoundStorage copy;
    // The read storage becomes the only child of an empty root, so the second file holds it apart
    // from the rest of the first.
    copy.setStorage(*read->storage(QStringLiteral("Embedding 7")));
    const QString second = dir.filePath(QStringLiteral("copy.prt"));
    ASSERT_TRUE(CompoundFile::write(second, copy));
    const std::optional<CompoundStorage> again = CompoundFile::read(second);
    ASSERT_TRUE(again);
    // Compared with the storage of the tree first written, not only with the one read back.
    expectSameTree(*tree.storage(QStringLiteral("Embedding 7")), *again->storage(QStringLiteral("Embedding 7")));
}

TEST(CompoundFile, RefusesWhatIsNotACompoundFile)
{
    // Empty bytes, plain text, 4096 bytes of 0xD0, and the format's signature followed by 600
    // bytes of 0xFF: a header that starts right and holds nothing usable after it.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("plain text"), QByteArray(4096, '\xD0'),
                                    QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\xFF')}) {
        CompoundError error;
        EXPECT_FALSE(CompoundFile::fromBytes(bytes, &error));
        EXPECT_FALSE(error.message.isEmpty());
    }
    // A path that cannot be opened fails too; the message is checked with the directory below.
    EXPECT_FALSE(CompoundFile::read(QStringLiteral("/nonexistent/plan.prt")));
    QTemporaryDir dir;
    CompoundError error;
    // A directory has a path but no file bytes to read.
    EXPECT_FALSE(CompoundFile::read(dir.path(), &error));
    EXPECT_FALSE(error.message.isEmpty());
}

// A file is read from the disc as its bytes are from memory: whole, cut short or damaged.
TEST(CompoundFile, ReadsAFileAsItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    const std::optional<QByteArray> whole = CompoundFile::toBytes(sampleTree());
    ASSERT_TRUE(whole);
    QByteArray damaged = *whole;
    damaged[0x30] = '\x7F';   // the directory's first sector, far past the end
    // The whole file, its first half, its first 4096 bytes and the damaged copy; the disc and
    // memory reads must agree on each.
    for (const QByteArray &bytes : {*whole, whole->left(whole->size() / 2), whole->left(4096), damaged}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const std::optional<CompoundStorage> fromMemory = CompoundFile::fromBytes(bytes);
        CompoundError error;
        const std::optional<CompoundStorage> fromDisc = CompoundFile::read(path, &error);
        // The byte count and message in the failure text tell which of the four disagreed.
        ASSERT_EQ(bool(fromDisc), bool(fromMemory)) << bytes.size() << " " << error.message.toStdString();
        if (fromDisc)
            EXPECT_EQ(*fromDisc, *fromMemory);
        else
            EXPECT_FALSE(error.message.isEmpty());
    }
    const std::optional<CompoundStorage> read = CompoundFile::fromBytes(*whole);
    ASSERT_TRUE(read);
    expectSameTree(sampleTree(), *read);
}

TEST(CompoundFile, ReplacesTheOldFileOnlyWhenTheNewOneIsComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    ASSERT_TRUE(CompoundFile::write(path, sampleTree()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A name a compound file cannot hold fails the write before anything is touched.
    CompoundStorage bad;
    // A slash is a character a name in the file may not hold.
    bad.setStream(QStringLiteral("a/b"), QByteArray("x"));
    EXPECT_FALSE(CompoundFile::write(path, bad));
    bad.streams.clear();
    // A name of 32 units is refused, while 31 units pass in the cross-check trees below.
    bad.setStream(QString(32, u'n'), QByteArray("x"));
    EXPECT_FALSE(CompoundFile::write(path, bad));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither refused write changed the file.
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.prt")});
}

namespace {

// kNoEntry marks a missing sibling or child, kEndOfChain the last sector of a chain; kRed and
// kBlack are the colours of an entry's red-black tree as stored in its byte 0x43.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

QString controlName(char16_t control, const char *name)
{
    return QString(QChar(control)) + QLatin1String(name);
}

// A seeded pattern, so streams of equal size differ: at every byte seed 2 is 7 more than seed 1,
// modulo 256.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

// Byte i is seed × 16 + i, so seed 2 gives 32 to 47; from seed 16 on the values wrap at 256.
ClassId classIdOf(int seed)
{
    ClassId id;
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = std::uint8_t(seed * 16 + int(i));
    return id;
}

// A plan with many embedded objects: a storage of each, beside the plan's own stream.
CompoundStorage manyStorages(int count)
{
    CompoundStorage root;
    root.streams.push_back({QStringLiteral("Contents"), pattern(300, 1)});
    // Each storage has its own class id and a 20-byte stream, so 2000 of them make 4002 entries,
    // 1001 directory sectors of four entries.
    for (int i = 1; i <= count; ++i) {
        CompoundStorage embedding;
        embedding.name = QStringLiteral("Embedding %1").arg(i);
        embedding.classId = classIdOf(i);
        embedding.streams.push_back({controlName(1, "Ole"), pattern(20, i)});
        root.storages.push_back(std::move(embedding));
    }
    return root;
}

// The tree of the fuzz target's seeds: streams in mini sectors and in sectors of the file.
CompoundStorage seedTree(bool withLargeStream)
{
    CompoundStorage root;
    root.classId = classIdOf(1);
    root.streams.push_back({QStringLiteral("Contents"), pattern(300, 1)});
    root.streams.push_back({controlName(5, "SummaryInformation"), pattern(120, 2)});
    root.streams.push_back({QStringLiteral("Empty"), {}});
    CompoundStorage embedding;
    embedding.name = QStringLiteral("Embedding 1");
    embedding.classId = classIdOf(2);
    embedding.streams.push_back({controlName(1, "Ole"), pattern(20, 3)});
    // Without it every stream is under 4096 bytes and lives in mini sectors; with it CONTENTS of
    // exactly 4096 bytes takes sectors of the file.
    if (withLargeStream)
        embedding.streams.push_back({QStringLiteral("CONTENTS"), pattern(4096, 4)});
    root.storages.push_back(embedding);
    return root;
}

struct TreeCase {
    const char *what;
    CompoundStorage tree;
};

const std::vector<TreeCase> &crossCheckTrees()
{
    // Built on the first call only, then shared by each test that walks these trees.
    static const std::vector<TreeCase> cases = [] {
        std::vector<TreeCase> all;
        all.push_back({"an empty root", {}});

        CompoundStorage sizes;
        sizes.classId = classIdOf(9);
        // 63 and 64 sit on either side of a 64-byte mini sector, 4095 to 4097 on either side of
        // the mini-stream limit.
        for (int size : {0, 1, 63, 64, 4095, 4096, 4097})
            sizes.streams.push_back({QStringLiteral("Stream %1").arg(size), pattern(size, size)});
        all.push_back({"streams about the sizes of sectors", sizes});

        all.push_back({"a storage of 2000 storages", manyStorages(2000)});

        CompoundStorage nested;
        nested.classId = classIdOf(10);
        // Each sub is copied in while it has no sub-storages, so the deeper levels are added
        // through this pointer, set again to back() after each push because a push may move the
        // vector's elements.
        CompoundStorage *level = &nested;
        for (int depth = 1; depth <= 5; ++depth) {
            CompoundStorage sub;
            sub.name = QStringLiteral("Level %1").arg(depth);
            sub.classId = classIdOf(depth);
            sub.streams.push_back({QStringLiteral("Data"), pattern(depth * 1000, depth)});
            level->storages.push_back(sub);
            level = &level->storages.back();
        }
        all.push_back({"storages five deep", nested});

        // Capitals order "a" before "B" and "ab" before "AC", against their code units.
        CompoundStorage names;
        // QString(31, u'z') is the longest name the writer takes; 32 units are refused elsewhere.
        for (const QString &name :
             {controlName(1, "Ole"), controlName(5, "SummaryInformation"), controlName(5, "DocumentSummaryInformation"),
              QStringLiteral("План этажа"), QStringLiteral("Данные"), QStringLiteral("данные2"), QStringLiteral("a"),
              QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("ab"), QStringLiteral("AC"), QStringLiteral("Dat"),
              QStringLiteral("Data"), QStringLiteral("Data1"), QString(31, u'z')})
            names.streams.push_back({name, name.toUtf8()});
        CompoundStorage cyrillic;
        cyrillic.name = QStringLiteral("Объект");
        cyrillic.classId = classIdOf(3);
        cyrillic.streams.push_back({QStringLiteral("Ещё"), QByteArray("x")});
        names.storages.push_back(cyrillic);
        all.push_back({"names of control characters, Cyrillic, case and length", names});

        CompoundStorage big;
        // 7,500,000 bytes take 14649 sectors, whose entries at 128 per table sector need 115 table
        // sectors, more than the 109 the header lists.
        big.streams.push_back({QStringLiteral("Picture"), pattern(7'500'000, 4)});
        big.streams.push_back({QStringLiteral("Contents"), pattern(100, 5)});
        all.push_back({"a stream whose table outgrows the header", big});

        CompoundStorage small;
        // Streams of 100 to 399 bytes, all under the limit, fill the mini stream well past the 128
        // entries one sector of its table holds.
        for (int i = 0; i < 300; ++i)
            small.streams.push_back({QStringLiteral("Item %1").arg(i), pattern(100 + i, i)});
        all.push_back({"300 small streams", small});
        return all;
    }();
    return cases;
}

// ---- libgsf

void gsfWriteStorage(GsfOutfile *out, const CompoundStorage &storage)
{
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), storage.classId.data());
    // Streams first, then sub-storages, each closed and released before the next; an empty stream
    // is made and closed with nothing written.
    for (const CompoundStream &stream : storage.streams) {
        GsfOutput *child = gsf_outfile_new_child(out, stream.name.toUtf8().constData(), FALSE);
        if (!stream.data.isEmpty())
            gsf_output_write(child, std::size_t(stream.data.size()),
                             reinterpret_cast<const guint8 *>(stream.data.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    for (const CompoundStorage &sub : storage.storages) {
        GsfOutput *child = gsf_outfile_new_child(out, sub.name.toUtf8().constData(), TRUE);
        gsfWriteStorage(GSF_OUTFILE(child), sub);
        gsf_output_close(child);
        g_object_unref(child);
    }
}

// `sectorSize` 0 takes libgsf's plain constructor.
QByteArray gsfWrite(const CompoundStorage &root, guint sectorSize)
{
    GsfOutput *sink = gsf_output_memory_new();
    GsfOutfile *out = sectorSize ? gsf_outfile_msole_new_full(sink, sectorSize, 64) : gsf_outfile_msole_new(sink);
    gsfWriteStorage(out, root);
    gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out);
    // The bytes are copied out of the memory sink before it is released.
    const QByteArray bytes(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
                           qsizetype(gsf_output_size(sink)));
    g_object_unref(sink);
    return bytes;
}

// The tree as libgsf reads it; each entry is also looked up by its name, as readers do.
bool gsfReadStorage(GsfInfile *in, CompoundStorage &into)
{
    guint8 id[16];
    // The class id is copied only when libgsf gives one; otherwise `into` keeps its own.
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), id))
        std::copy(std::begin(id), std::end(id), into.classId.begin());
    const int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(in, i);
        GsfInput *child = gsf_infile_child_by_index(in, i);
        if (!name || !child)
            return false;
        // Each entry is looked up again by name and must be found with the same size, which checks
        // the file's search by name and not only its list.
        GsfInput *byName = gsf_infile_child_by_name(in, name);
        EXPECT_NE(byName, nullptr) << name;
        if (byName) {
            EXPECT_EQ(gsf_input_size(byName), gsf_input_size(child)) << name;
            g_object_unref(byName);
        }
        bool ok = true;
        // A child counts as a storage only when it is an infile reporting zero or more children;
        // otherwise its bytes are read as a stream.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            CompoundStorage sub;
            sub.name = QString::fromUtf8(name);
            ok = gsfReadStorage(GSF_INFILE(child), sub);
            into.storages.push_back(std::move(sub));
        } else {
            QByteArray data(qsizetype(gsf_input_size(child)), Qt::Uninitialized);
            // An empty stream is taken without a read.
            ok = data.isEmpty()
                 || gsf_input_read(child, std::size_t(data.size()), reinterpret_cast<guint8 *>(data.data())) != nullptr;
            into.streams.push_back({QString::fromUtf8(name), data});
        }
        g_object_unref(child);
        if (!ok)
            return false;
    }
    return true;
}

std::optional<CompoundStorage> gsfRead(const QByteArray &bytes)
{
    // FALSE tells libgsf not to free the buffer, which stays owned by the QByteArray.
    GsfInput *input =
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()), gsf_off_t(bytes.size()), FALSE);
    GError *error = nullptr;
    GsfInfile *in = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!in) {
        // A file libgsf refuses is a failure of its own, carrying libgsf's message.
        ADD_FAILURE() << "libgsf refuses the file: " << (error ? error->message : "");
        if (error)
            g_error_free(error);
        return std::nullopt;
    }
    CompoundStorage root;
    const bool ok = gsfReadStorage(in, root);
    g_object_unref(in);
    if (!ok)
        return std::nullopt;
    return root;
}

// ---- The file's structures from its bytes alone (sectors of 512 bytes), for the checks of
// the directory and for damaging files on purpose.

template <typename T>
T readLe(const QByteArray &bytes, qint64 at)
{
    // Out of range it records a failure and returns all bits set, which for 32 bits is kNoEntry
    // and not kEndOfChain, so chainOf still stops at its length limit.
    if (at < 0 || at + qint64(sizeof(T)) > bytes.size()) {
        ADD_FAILURE() << "reading past the end of the file at " << at;
        return T(~T(0));
    }
    return qFromLittleEndian<T>(bytes.constData() + at);
}
std::uint32_t u32(const QByteArray &bytes, qint64 at)
{
    return readLe<std::uint32_t>(bytes, at);
}
void setU32(QByteArray &bytes, qint64 at, std::uint32_t value)
{
    qToLittleEndian(value, bytes.data() + at);
}
// The header takes the first 512 bytes, so sector 0 starts at 512 and sector n at (n + 1) × 512.
qint64 sectorAt(std::uint32_t sector)
{
    return (qint64(sector) + 1) * 512;
}

std::vector<std::uint32_t> fatSectorsOf(const QByteArray &bytes)
{
    // Offset 0x2C counts the table sectors; the header lists up to 109 of them from 0x4C, and the
    // rest come from the chain of table-of-table sectors starting at 0x44, 127 entries each with
    // the next sector's number in word 127. With 115 table sectors, 109 come from the header and 6
    // from the first such sector.
    const std::uint32_t count = u32(bytes, 0x2C);
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 109); ++i)
        sectors.push_back(u32(bytes, 0x4C + 4 * i));
    for (std::uint32_t d = u32(bytes, 0x44); sectors.size() < count; d = u32(bytes, sectorAt(d) + 4 * 127))
        for (int i = 0; i < 127 && sectors.size() < count; ++i)
            sectors.push_back(u32(bytes, sectorAt(d) + 4 * i));
    return sectors;
}

qint64 fatEntryAt(const QByteArray &bytes, std::uint32_t sector)
{
    // 128 entries of 4 bytes per table sector: sector 300 is entry 44 of table sector 2.
    return sectorAt(fatSectorsOf(bytes).at(sector / 128)) + 4 * (sector % 128);
}

std::vector<std::uint32_t> chainOf(const QByteArray &bytes, std::uint32_t start)
{
    std::vector<std::uint32_t> chain;
    const std::size_t sectors = std::size_t(bytes.size() / 512);
    // Following at most as many links as the file has sectors stops a chain that loops.
    for (std::uint32_t s = start; s != kEndOfChain && chain.size() < sectors; s = u32(bytes, fatEntryAt(bytes, s)))
        chain.push_back(s);
    return chain;
}

qint64 entryAt(const QByteArray &bytes, std::uint32_t index)
{
    // Four entries of 128 bytes per sector along the directory's chain from offset 0x30: entry 9
    // is at byte 128 of the chain's third sector.
    return sectorAt(chainOf(bytes, u32(bytes, 0x30)).at(index / 4)) + 128 * (index % 4);
}

qint64 miniFatEntryAt(const QByteArray &bytes, std::uint32_t miniSector)
{
    // The mini stream's table starts at the sector named at offset 0x3C and holds 128 entries a
    // sector.
    return sectorAt(chainOf(bytes, u32(bytes, 0x3C)).at(miniSector / 128)) + 4 * (miniSector % 128);
}

// The fields of one directory entry the tree checks need; the checks read type 0 as unused, 1 as a
// storage and 5 as the root.
struct DirNode {
    QString name;
    std::uint8_t type = 0;
    std::uint8_t colour = 0;
    std::uint32_t left = kNoEntry;
    std::uint32_t right = kNoEntry;
    std::uint32_t child = kNoEntry;
};

std::vector<DirNode> directoryOf(const QByteArray &bytes)
{
    std::vector<DirNode> nodes;
    for (std::uint32_t sector : chainOf(bytes, u32(bytes, 0x30))) {
        for (int i = 0; i < 4; ++i) {
            const qint64 at = sectorAt(sector) + 128 * i;
            DirNode node;
            // Offset 0x40 gives the name's length in bytes with its terminator, so "Data" gives 10
            // and 4 units; the clamp keeps a damaged length within 0 to 31. Every slot is read,
            // unused ones too, so a node's index is its entry number.
            const int units = std::clamp(readLe<std::uint16_t>(bytes, at + 0x40) / 2 - 1, 0, 31);
            for (int u = 0; u < units; ++u)
                node.name.append(QChar(readLe<std::uint16_t>(bytes, at + 2 * u)));
            node.type = readLe<std::uint8_t>(bytes, at + 0x42);
            node.colour = readLe<std::uint8_t>(bytes, at + 0x43);
            node.left = u32(bytes, at + 0x44);
            node.right = u32(bytes, at + 0x48);
            node.child = u32(bytes, at + 0x4C);
            nodes.push_back(node);
        }
    }
    return nodes;
}

std::uint32_t entryNamed(const QByteArray &bytes, const QString &name)
{
    const std::vector<DirNode> nodes = directoryOf(bytes);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type != 0 && nodes[i].name == name)
            return std::uint32_t(i);
    // An unknown name is a failure, and 0, the root, is returned so the test can go on.
    ADD_FAILURE() << "no entry " << name.toStdString();
    return 0;
}

// The format's order of names: the shorter first, then unit by unit in capitals.
bool formatLess(const QString &a, const QString &b)
{
    // "ab" comes before "AC": same length, A equals A, then B before C, although 'b' is after 'C'
    // by code unit.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y)
            return x < y;
    }
    return false;
}

// Walks the sibling tree below `node` in order, checking the colours on the way; returns the
// number of black nodes on every path down (the empty leaves counted).
int walkSiblings(const std::vector<DirNode> &nodes, std::uint32_t node, QStringList &inOrder, int depth)
{
    // An empty leaf counts as one black node.
    if (node == kNoEntry)
        return 1;
    // A link past the directory or a path deeper than 64 ends the walk with 0, which also makes
    // the counts above it differ.
    if (node >= nodes.size() || depth > 64) {
        ADD_FAILURE() << "broken sibling link " << node;
        return 0;
    }
    const DirNode &n = nodes[node];
    const int left = walkSiblings(nodes, n.left, inOrder, depth + 1);
    // Left, node, right gives the names in the order the format sorts them.
    inOrder.append(n.name);
    const int right = walkSiblings(nodes, n.right, inOrder, depth + 1);
    EXPECT_EQ(left, right) << "paths below " << n.name.toStdString() << " differ in black nodes";
    if (n.colour == kRed) {
        for (std::uint32_t child : {n.left, n.right})
            if (child != kNoEntry && child < nodes.size()) {
                EXPECT_EQ(nodes[child].colour, kBlack) << "red " << n.name.toStdString() << " has a red child";
            }
    } else {
        EXPECT_EQ(n.colour, kBlack) << n.name.toStdString();
    }
    // The black nodes on a path down from here: those below on the left, plus this node when it is
    // black.
    return left + (n.colour == kBlack ? 1 : 0);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed assertion here returns from this helper only, not from the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(CompoundFile, LibgsfReadsWhatWeWrite)
{
    for (const TreeCase &c : crossCheckTrees()) {
        SCOPED_TRACE(c.what);
        CompoundError error;
        const std::optional<QByteArray> bytes = CompoundFile::toBytes(c.tree, &error);
        ASSERT_TRUE(bytes) << error.message.toStdString();
        const std::optional<CompoundStorage> theirs = gsfRead(*bytes);
        ASSERT_TRUE(theirs);
        expectSameTree(c.tree, *theirs);
    }
}

TEST(CompoundFile, ReadsWhatLibgsfWrites)
{
    // Sectors of 512 bytes (version 3) by both of libgsf's constructors, and of 4096 (version 4).
    for (const guint sectorSize : {0u, 512u, 4096u}) {
        for (const TreeCase &c : crossCheckTrees()) {
            SCOPED_TRACE(std::string(c.what) + ", sectors " + std::to_string(sectorSize));
            const QByteArray bytes = gsfWrite(c.tree, sectorSize);
            // Offset 0x1A holds the major version: 4 only for sectors of 4096.
            EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bytes.constData() + 0x1A), sectorSize == 4096 ? 4 : 3);
            CompoundError error;
            const std::optional<CompoundStorage> ours = CompoundFile::fromBytes(bytes, &error);
            ASSERT_TRUE(ours) << error.message.toStdString();
            expectSameTree(c.tree, *ours);
        }
    }
}

// The format's readers find an entry by searching its storage's tree, not by reading them all.
TEST(CompoundFile, EachStorageIsABalancedSearchTree)
{
    for (const TreeCase &c : crossCheckTrees()) {
        SCOPED_TRACE(c.what);
        const std::optional<QByteArray> bytes = CompoundFile::toBytes(c.tree);
        ASSERT_TRUE(bytes);
        const std::vector<DirNode> nodes = directoryOf(*bytes);
        ASSERT_FALSE(nodes.empty());
        // Entry 0 is the root, of type 5.
        EXPECT_EQ(nodes[0].type, 5);
        qsizetype listed = 0;
        qsizetype entries = 0;
        for (const DirNode &storage : nodes) {
            // Every used entry is counted, to be compared with the names the storages' trees list.
            if (storage.type != 0)
                ++entries;
            if (storage.type != 1 && storage.type != 5)
                continue;
            QStringList inOrder;
            walkSiblings(nodes, storage.child, inOrder, 0);
            if (storage.child != kNoEntry) {
                // The top of each storage's tree is black.
                EXPECT_EQ(nodes[storage.child].colour, kBlack) << storage.name.toStdString();
            }
            for (qsizetype i = 1; i < inOrder.size(); ++i)
                EXPECT_TRUE(formatLess(inOrder[i - 1], inOrder[i]))
                    << inOrder[i - 1].toStdString() << " before " << inOrder[i].toStdString();
            listed += inOrder.size();
        }
        EXPECT_EQ(listed, entries - 1);   // every entry but the root is in one storage's tree
    }
}

// Names equal but for case are one name to the format's readers, but another writer's file may
// hold both: such a storage reads as it is, and, copied into a plan, is written back with both
// entries rather than making the whole save fail; our reader finds both again.
TEST(CompoundFile, NamesEqualButForCaseAreReadAndWrittenBack)
{
    CompoundStorage tree;
    tree.streams.push_back({QStringLiteral("Data"), QByteArray("first")});
    tree.streams.push_back({QStringLiteral("DATA"), QByteArray("second")});
    // libgsf writes both "Data" and "DATA" into one storage, which the format's readers would take
    // as one name.
    const std::optional<CompoundStorage> read = CompoundFile::fromBytes(gsfWrite(tree, 0));
    ASSERT_TRUE(read);
    expectSameTree(tree, *read);

    CompoundStorage sameName;
    sameName.streams.push_back({QStringLiteral("Data"), QByteArray("x")});
    CompoundStorage storage;
    storage.name = QStringLiteral("Data");
    sameName.storages.push_back(storage);
    CompoundStorage deepDuplicate;
    CompoundStorage holder;
    holder.name = QStringLiteral("Holder");
    holder.streams = {{QStringLiteral("Объект"), QByteArray("a")}, {QStringLiteral("ОБЪЕКТ"), QByteArray("b")}};
    deepDuplicate.storages.push_back(holder);
    // Duplicates by case in the root, a stream and a storage of one name, and Cyrillic duplicates
    // by case one storage down.
    for (const CompoundStorage &twice : {tree, sameName, deepDuplicate}) {
        CompoundError error;
        const std::optional<QByteArray> bytes = CompoundFile::toBytes(twice, &error);
        ASSERT_TRUE(bytes) << error.message.toStdString();
        const std::optional<CompoundStorage> again = CompoundFile::fromBytes(*bytes, &error);
        ASSERT_TRUE(again) << error.message.toStdString();
        EXPECT_EQ(*again, twice);
    }
}

TEST(CompoundFile, OlefileListsEveryStreamOfALargeFile)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // Without olefile the test is skipped, not failed.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import olefile")}) != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    CompoundStorage tree = manyStorages(2000);
    tree.streams.push_back({QStringLiteral("Picture"), pattern(7'500'000, 4)});
    const std::optional<QByteArray> bytes = CompoundFile::toBytes(tree);
    ASSERT_TRUE(bytes);
    ASSERT_GT(u32(*bytes, 0x48), 0u);   // the table of table sectors goes beyond the header
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.prt"));
    writeFile(path, *bytes);

    // One line per stream: its path in the file, its size and the MD5 of its bytes.
    const QString script = QStringLiteral(
        "import hashlib, olefile, sys\n"
        "f = olefile.OleFileIO(sys.argv[1])\n"
        "for e in f.listdir(streams=True, storages=False):\n"
        "    p = '/'.join(e)\n"
        "    print(p + ' ' + str(f.get_size(p)) + ' ' + hashlib.md5(f.openstream(p).read()).hexdigest())\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    // Waits up to two minutes for the large file.
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QStringList listed = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    QStringList expected;
    const auto line = [](const QString &path, const QByteArray &data) {
        return path + u' ' + QString::number(data.size()) + u' '
               + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    };
    for (const CompoundStream &stream : tree.streams)
        expected.append(line(stream.name, stream.data));
    for (const CompoundStorage &storage : tree.storages)
        for (const CompoundStream &stream : storage.streams)
            expected.append(line(storage.name + u'/' + stream.name, stream.data));
    // Both lists are sorted, so olefile's order of listing does not count.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

// Cut at any sector, a file reads as it was or not at all, from memory as from the disc; a
// sector cut short at the end counts only while nothing needs its missing bytes.
TEST(CompoundFile, AFileCutShortReadsWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.prt"));
    const CompoundStorage tree = sampleTree();
    const std::optional<QByteArray> ours = CompoundFile::toBytes(tree);
    ASSERT_TRUE(ours);
    for (const QByteArray &whole : {*ours, gsfWrite(tree, 0), gsfWrite(tree, 4096)}) {
        // Cuts at every multiple of 512 up to the whole length; when the length is not a multiple,
        // the longest cut still lacks the last partial sector, so the whole file is read once more
        // after the loop.
        for (qsizetype size = 0; size <= whole.size(); size += 512) {
            SCOPED_TRACE(size);
            const QByteArray cut = whole.left(size);
            writeFile(path, cut);
            CompoundError memoryError;
            CompoundError discError;
            const std::optional<CompoundStorage> fromMemory = CompoundFile::fromBytes(cut, &memoryError);
            const std::optional<CompoundStorage> fromDisc = CompoundFile::read(path, &discError);
            ASSERT_EQ(bool(fromMemory), bool(fromDisc)) << discError.message.toStdString();
            if (fromMemory) {
                // Any cut that reads must read as the full tree, and the same from memory as from
                // the disc.
                expectSameTree(tree, *fromMemory);
                EXPECT_EQ(*fromMemory, *fromDisc);
            } else {
                EXPECT_FALSE(memoryError.message.isEmpty());
                EXPECT_FALSE(discError.message.isEmpty());
            }
        }
        EXPECT_TRUE(CompoundFile::fromBytes(whole));
    }
}

namespace {

// Streams in sectors of the file and in mini sectors, and two storages.
CompoundStorage damageTree()
{
    CompoundStorage root;
    // Big and Big2, over 4096 bytes, take sectors of the file; Small takes mini sectors; A and B
    // add two storages.
    root.streams.push_back({QStringLiteral("Big"), pattern(8000, 1)});
    root.streams.push_back({QStringLiteral("Big2"), pattern(5000, 2)});
    root.streams.push_back({QStringLiteral("Small"), pattern(200, 3)});
    for (const char *name : {"A", "B"}) {
        CompoundStorage storage;
        storage.name = QLatin1String(name);
        storage.streams.push_back({QStringLiteral("Inner"), pattern(10, 4)});
        root.storages.push_back(storage);
    }
    return root;
}

// Storages as deep as they may nest, the deepest holding an empty stream "Leaf".
CompoundStorage deepestTree()
{
    CompoundStorage root;
    CompoundStorage *level = &root;
    // kMaxDepth storages, one inside the next; a damage below turns Leaf into one more.
    for (int depth = 1; depth <= CompoundFile::kMaxDepth; ++depth) {
        level->storages.push_back({});
        level = &level->storages.back();
        level->name = QStringLiteral("Level %1").arg(depth);
    }
    level->streams.push_back({QStringLiteral("Leaf"), {}});
    return root;
}

// A stream of 16 MB: its table takes two sectors of the table of table sectors.
CompoundStorage twoDifatTree()
{
    CompoundStorage root;
    // 16,000,000 bytes take 31250 sectors and so over 244 table sectors, more than the 109 of the
    // header and the 127 of one table-of-table sector together.
    root.streams.push_back({QStringLiteral("Huge"), pattern(16'000'000, 5)});
    return root;
}

QByteArray bytesOf(const CompoundStorage &tree)
{
    // A tree that cannot be written gives empty bytes, which the check that the files read then
    // refuses.
    return CompoundFile::toBytes(tree).value_or(QByteArray());
}

struct Damage {
    const char *what;
    // Refers to one of the undamaged files the test holds; apply changes a copy of it.
    const QByteArray &file;
    std::function<void(QByteArray &)> apply;
    const char *reason;          // what the refusal says
    const char *seed = nullptr;  // the fuzz target's seed that holds this damaged file
};

QByteArray fuzzSeed(const char *name)
{
    // The corpus directory comes from VARNEL_COMPOUND_FUZZ_CORPUS; a seed that cannot be opened
    // gives empty bytes.
    QFile file(QStringLiteral(VARNEL_COMPOUND_FUZZ_CORPUS) + u'/' + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint32_t startOf(const QByteArray &bytes, const char *name)
{
    // Offset 0x74 of an entry holds its first sector.
    return u32(bytes, entryAt(bytes, entryNamed(bytes, QLatin1String(name))) + 0x74);
}

} // namespace

TEST(CompoundFile, RefusesDamagedFiles)
{
    const QByteArray base = bytesOf(damageTree());
    const QByteArray deepest = bytesOf(deepestTree());
    const QByteArray huge = bytesOf(twoDifatTree());
    const QByteArray small = fuzzSeed("ours_v3");  // 7 KB
    // The huge file needs two table-of-table sectors, counted at offset 0x48.
    ASSERT_EQ(u32(huge, 0x48), 2u);
    // The files as written read; the damage alone makes them fail.
    for (const QByteArray &bytes : {base, deepest, huge, small})
        ASSERT_TRUE(CompoundFile::fromBytes(bytes));

    // Writes one 32-bit field of the named entry; the cases use 0x44 for its left sibling, 0x4C
    // for its child and 0x74 for its first sector.
    const auto setEntry = [](QByteArray &bytes, const char *name, int field, std::uint32_t value) {
        setU32(bytes, entryAt(bytes, entryNamed(bytes, QLatin1String(name))) + field, value);
    };
    // Taken from the undamaged file, before any damage is applied.
    const std::uint32_t firstDifat = u32(huge, 0x44);
    // Chains that loop, leave the file or end early; entries whose sizes, types or links are
    // impossible; and broken table-of-table chains, each with the exact message its refusal must
    // carry.
    const std::vector<Damage> damages = {
        {"a stream's chain loops", base,
         [&](QByteArray &b) {
             // The table entry of the sector three past Big's start points back to the sector just
             // after its start.
             const std::uint32_t s = startOf(b, "Big");
             setU32(b, fatEntryAt(b, s + 3), s + 1);
         },
         "the sectors of Big are damaged"},
        {"a stream's chain runs past the end of the file", base,
         [&](QByteArray &b) { setU32(b, fatEntryAt(b, startOf(b, "Big") + 2), std::uint32_t(b.size() / 512 + 10)); },
         "the sectors of Big are damaged"},
        {"a stream's chain ends before its size", base,
         [&](QByteArray &b) { setU32(b, fatEntryAt(b, startOf(b, "Big") + 2), kEndOfChain); },
         "the sectors of Big are damaged"},
        {"two streams share their sectors", base,
         [&](QByteArray &b) { setEntry(b, "Big2", 0x74, startOf(b, "Big")); }, "the sectors of Big2 are damaged"},
        {"the directory's chain loops", base,
         [&](QByteArray &b) {
             // The directory's first sector, named at offset 0x30.
             const std::uint32_t dir = u32(b, 0x30);
             // That sector's table entry names itself, so the directory's chain never ends.
             setU32(b, fatEntryAt(b, dir), dir);
         },
         "the directory's sectors are damaged"},
        {"a sibling is its own left", base,
         [&](QByteArray &b) { setEntry(b, "A", 0x44, entryNamed(b, QStringLiteral("A"))); },
         "the directory's tree is damaged"},
        {"a storage holds itself", base,
         [&](QByteArray &b) { setEntry(b, "A", 0x4C, entryNamed(b, QStringLiteral("A"))); },
         "the directory's tree is damaged"},
        {"a storage's child is the root", base, [&](QByteArray &b) { setEntry(b, "A", 0x4C, 0); },
         "the directory's tree is damaged"},
        {"two storages hold the same entry", base,
         [&](QByteArray &b) {
             // B's child is set to A's, so one entry hangs below both storages.
             setEntry(b, "B", 0x4C, u32(b, entryAt(b, entryNamed(b, QStringLiteral("A"))) + 0x4C));
         },
         "the directory's tree is damaged"},
        {"an entry of an unknown type", base,
         [&](QByteArray &b) { b[entryAt(b, entryNamed(b, QStringLiteral("Small"))) + 0x42] = 3; },
         "directory entry 3 is of unknown type 3"},
        {"a stream larger than the file", base,
         [&](QByteArray &b) { setEntry(b, "Big", 0x78, std::uint32_t(b.size() + 512)); },
         "stream Big has an impossible size"},
        {"a mini stream's chain loops", base,
         [&](QByteArray &b) {
             // Small's 200 bytes take 4 mini sectors of 64.
             const std::uint32_t s = startOf(b, "Small");
             // The mini table entry two past Small's start points back to its start.
             setU32(b, miniFatEntryAt(b, s + 2), s);
         },
         "the sectors of Small are damaged"},
        {"the mini stream is larger than the file", base,
         [&](QByteArray &b) { setU32(b, entryAt(b, 0) + 0x78, std::uint32_t(b.size() * 2)); },
         "the mini stream is larger than the file"},
        {"storages nest deeper than allowed", deepest,
         [&](QByteArray &b) { b[entryAt(b, entryNamed(b, QStringLiteral("Leaf"))) + 0x42] = 1; },
         "storages nest too deep"},
        {"a table sector past the end of the file", base, [&](QByteArray &b) { setU32(b, 0x4C, 0x10000); },
         "a table sector lies past the end of the file"},
        {"the chain of table-of-table sectors loops", huge,
         [&](QByteArray &b) { setU32(b, sectorAt(firstDifat) + 4 * 127, firstDifat); },
         "the table of table sectors loops"},
        {"the chain of table-of-table sectors ends early", huge,
         [&](QByteArray &b) { setU32(b, sectorAt(firstDifat) + 4 * 127, kEndOfChain); },
         "the table of table sectors ends early"},
        {"the header counts fewer table-of-table sectors than the table needs", huge,
         [&](QByteArray &b) { setU32(b, 0x48, 1); }, "the table of table sectors ends early"},
        // Nothing is asked of memory for a size the file cannot hold.
        {"a stream of 2 GB in a file of 7 KB", small,
         [&](QByteArray &b) { setEntry(b, "CONTENTS", 0x78, 0x7FFFF000); },
         "stream CONTENTS has an impossible size", "ours_v3_stream_of_2gb"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.prt"));
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each damage is applied to a copy, so every file stays whole for the next case.
        QByteArray bytes = damage.file;
        damage.apply(bytes);
        CompoundError error;
        EXPECT_FALSE(CompoundFile::fromBytes(bytes, &error));
        EXPECT_EQ(error.message.toStdString(), damage.reason);
        writeFile(path, bytes);
        CompoundError discError;
        EXPECT_FALSE(CompoundFile::read(path, &discError));
        // The disc read refuses with the same reason as the memory read.
        EXPECT_EQ(discError.message.toStdString(), damage.reason);
        if (damage.seed) {
            // A seed on disc must hold exactly the damaged bytes made here.
            EXPECT_EQ(bytes, fuzzSeed(damage.seed)) << "the fuzz seed " << damage.seed << " is not this damaged file";
        }
    }
}

// The fuzz target's whole seeds stay files that read as the trees they were written from (its
// damaged one is in the table of damaged files).
TEST(CompoundFile, FuzzSeedsReadAsTheirTrees)
{
    const QString corpus = QStringLiteral(VARNEL_COMPOUND_FUZZ_CORPUS);
    // "ours_empty" is the empty tree, and "libgsf_v4" lacks the 4096-byte CONTENTS the others
    // hold.
    const struct {
        const char *name;
        CompoundStorage tree;
    } seeds[] = {
        {"ours_v3", seedTree(true)},
        {"ours_empty", {}},
        {"libgsf_v3", seedTree(true)},
        {"libgsf_v4", seedTree(false)},
    };
    for (const auto &seed : seeds) {
        SCOPED_TRACE(seed.name);
        CompoundError error;
        const std::optional<CompoundStorage> read =
            CompoundFile::read(corpus + u'/' + QLatin1String(seed.name), &error);
        ASSERT_TRUE(read) << error.message.toStdString();
        expectSameTree(seed.tree, *read);
    }
}

// Streams written and read in pieces. Made while its file is written: every size on either side
// of the mini-stream limit, in pieces of any size, read back by our reader and by libgsf; a
// maker that fails, or a tree that cannot be written, leaves the old file as it was. Read in
// pieces: the same bytes as a whole read, from files whose streams lie in scattered sectors,
// and a damaged chain is an error, never bytes of another stream.
#include "CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <gtest/gtest.h>

using namespace varnel;

namespace {

// Bytes of i*7 plus i/251: byte 0 is 0 and byte 512 is (3584 + 2) & 0xFF = 2, so a sector taken
// from the wrong offset, or from another stream of this pattern, compares unequal.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The entries written beside the produced stream: a stream named with control character 5 first, a
// 9000-byte stream, and a storage with a class id and a 5000-byte stream.
CompoundStorage treeBeside()
{
    CompoundStorage root;
    root.setStream(QString(QChar(5)) + QStringLiteral("SummaryInformation"), pattern(300));
    root.setStream(QStringLiteral("Big"), pattern(9000));
    CompoundStorage embedding;
    embedding.name = QStringLiteral("Embedding 1");
    embedding.classId[3] = 9;
    embedding.setStream(QStringLiteral("Picture"), pattern(5000));
    root.setStorage(embedding);
    return root;
}

// Hands the bytes of "Contents" to put `piece` at a time, the last piece shorter; 65539 bytes in
// pieces of 4096 go as sixteen of 4096 and one of 3. The first put that fails ends the maker with
// false.
ProducedStream producing(const QByteArray &bytes, qsizetype piece)
{
    return {QStringLiteral("Contents"), [bytes, piece](const ProducedStream::Put &put) {
                for (qsizetype at = 0; at < bytes.size(); at += piece)
                    if (!put(bytes.constData() + at, std::min(piece, bytes.size() - at)))
                        return false;
                return true;
            }};
}

// The stream's bytes as libgsf reads them from the file, or nullopt.
std::optional<QByteArray> gsfStream(const QString &path, const char *name)
{
    gsf_init();
    GError *error = nullptr;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!input)
        return std::nullopt;
    GsfInfile *infile = gsf_infile_msole_new(input, &error);
    // The input's reference held here is released once the infile has been tried.
    g_object_unref(input);
    if (!infile)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (GsfInput *child = gsf_infile_child_by_name(infile, name)) {
        QByteArray data(qsizetype(gsf_input_size(child)), '\0');
        // A stream of no bytes is taken as read; a failed read of a longer one leaves nullopt.
        if (data.isEmpty()
            || gsf_input_read(child, size_t(data.size()), reinterpret_cast<guint8 *>(data.data())))
            bytes = data;
        g_object_unref(child);
    }
    g_object_unref(infile);
    return bytes;
}

} // namespace

TEST(CompoundFileProduced, EverySizeInAnyPiecesReadsBackExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    const CompoundStorage beside = treeBeside();
    // Sizes around the 4096-byte limit and beyond 64 KB and 1 MB, each made in pieces of 1000,
    // 4096 and 1 MB.
    for (const qsizetype size : {0, 1, 4095, 4096, 4097, 65536 + 3, 1024 * 1024 + 5}) {
        for (const qsizetype piece : {qsizetype(1000), qsizetype(4096), qsizetype(1 << 20)}) {
            SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
            const QByteArray bytes = pattern(size);
            CompoundError error;
            // Each pass writes over the file left by the pass before.
            ASSERT_TRUE(CompoundFile::write(path, beside, producing(bytes, piece), &error))
                << error.message.toStdString();
            const std::optional<CompoundStorage> read = CompoundFile::read(path, &error);
            ASSERT_TRUE(read) << error.message.toStdString();
            // The expected tree is the one beside, plus "Contents" holding the made bytes.
            CompoundStorage expected = beside;
            expected.setStream(QStringLiteral("Contents"), bytes);
            ASSERT_EQ(read->streams.size(), expected.streams.size());
            for (const CompoundStream &s : expected.streams) {
                ASSERT_TRUE(read->stream(s.name)) << s.name.toStdString();
                EXPECT_EQ(*read->stream(s.name), s.data) << s.name.toStdString();
            }
            ASSERT_EQ(read->storages.size(), 1u);
            EXPECT_EQ(read->storages[0], beside.storages[0]);
            // libgsf must read the produced stream and the big stream beside it as they were
            // given.
            EXPECT_EQ(gsfStream(path, "Contents"), bytes);
            EXPECT_EQ(gsfStream(path, "Big"), *beside.stream(QStringLiteral("Big")));
        }
    }
}

TEST(CompoundFileProduced, AFailureLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    // The good file each failing write below must leave byte for byte as it is.
    ASSERT_TRUE(CompoundFile::write(path, treeBeside(), producing(pattern(20000), 4096)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    struct Case {
        const char *what;
        CompoundStorage root;
        ProducedStream produced;
    };
    CompoundStorage clash = treeBeside();
    // A stream already called "Contents" in the tree collides with the produced stream.
    clash.setStream(QStringLiteral("Contents"), QByteArray("old"));
    CompoundStorage badName = treeBeside();
    badName.setStream(QStringLiteral("a:b"), QByteArray("x"));
    // Fails after some pieces went to the file, and before any.
    const ProducedStream failsLate{QStringLiteral("Contents"), [](const ProducedStream::Put &put) {
                                       // The maker gives 8192 and then 10 bytes before failing, so
                                       // the failure comes after part of the stream reached the
                                       // file.
                                       const QByteArray piece = pattern(8192);
                                       return put(piece.constData(), piece.size()) && put(piece.constData(), 10)
                                              && false;
                                   }};
    const ProducedStream failsAtOnce{QStringLiteral("Contents"), [](const ProducedStream::Put &) { return false; }};
    // In the last case the name has 32 units and the maker is the one that fails at once.
    const Case cases[] = {
        {"maker fails late", treeBeside(), failsLate},
        {"maker fails at once", treeBeside(), failsAtOnce},
        {"the tree has an entry of the stream's name", clash, producing(pattern(10), 10)},
        {"the tree has a name no file can hold", badName, producing(pattern(10), 10)},
        {"the stream's name is too long", treeBeside(), {QString(32, u'c'), failsAtOnce.produce}},
    };
    for (const Case &c : cases) {
        CompoundError error;
        EXPECT_FALSE(CompoundFile::write(path, c.root, c.produced, &error)) << c.what;
        // A refused write must say why.
        EXPECT_FALSE(error.message.isEmpty()) << c.what;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << c.what;
        file.close();
        // No temporary file from a refused write remains beside plan.prt.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.prt")}) << c.what;
    }
}

namespace {

// A file libgsf writes; `sectorSize` 512 makes a version 3 file, 4096 a version 4 one.
bool writeWithGsf(const QString &path, int sectorSize, const QList<QPair<QByteArray, QByteArray>> &streams)
{
    gsf_init();
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink)
        return false;
    // The last argument sets mini sectors of 64 bytes.
    GsfOutfile *outfile = gsf_outfile_msole_new_full(sink, guint(sectorSize), 64);
    g_object_unref(sink);
    if (!outfile)
        return false;
    bool ok = true;
    for (const auto &[name, bytes] : streams) {
        GsfOutput *child = gsf_outfile_new_child(outfile, name.constData(), FALSE);
        // A missing child skips the write and the close; an empty stream skips only the write.
        // With ok evaluated last, one failure keeps it false while the loop still releases every
        // child it made.
        ok = child && (bytes.isEmpty() || gsf_output_write(child, size_t(bytes.size()),
                                                            reinterpret_cast<const guint8 *>(bytes.constData())))
             && gsf_output_close(child) && ok;
        if (child)
            g_object_unref(child);
    }
    // The file is complete only once the outfile is closed, and a failed close fails the whole
    // write.
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    g_object_unref(outfile);
    return ok;
}

// The little-endian 32-bit word at byte `at`, as the header and the tables store their numbers.
quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Our file of the two streams "A" and "B" of `sectors` sectors each, which our writer puts one
// after the other from sector 0, rewritten with their sectors taking turns: A0 B0 A1 B1 ...
QByteArray interleaved(const QByteArray &a, const QByteArray &b)
{
    CompoundStorage tree;
    tree.setStream(QStringLiteral("A"), a);
    tree.setStream(QStringLiteral("B"), b);
    const QByteArray file = *CompoundFile::toBytes(tree);
    // With A of 512 × 40 bytes this is 40, and B has the same length.
    const qsizetype sectors = a.size() / 512;
    QByteArray out = file;
    for (qsizetype i = 0; i < sectors; ++i) {
        // Sector n starts at byte 512 × (n + 1), after the header; A's i-th sector moves to sector
        // 2i and B's, at sector 40 + i, to 2i + 1. For i = 1 the bytes at 1024 go to 1536, and
        // those at 21504 to 2048.
        std::memcpy(out.data() + 512 * (1 + 2 * i), file.constData() + 512 * (1 + i), 512);
        std::memcpy(out.data() + 512 * (2 + 2 * i), file.constData() + 512 * (1 + sectors + i), 512);
    }
    // The first table sector is the one named at header offset 0x4C. Each of its 80 entries now
    // points two sectors on, so A chains 0, 2 … 78 and B 1, 3 … 79, and entries 78 and 79 end the
    // chains; all 80 lie within the 128 entries of that one sector.
    const qsizetype fat = (qsizetype(le32(file, 0x4C)) + 1) * 512;
    for (qsizetype i = 0; i < 2 * sectors; ++i)
        qToLittleEndian<quint32>(i + 2 < 2 * sectors ? quint32(i + 2) : 0xFFFFFFFEu, out.data() + fat + 4 * i);
    // Entry 1 or 2 is "B": its first sector is now 1.
    const qsizetype directory = (qsizetype(le32(file, 0x30)) + 1) * 512;
    // An entry's first byte is the low byte of its name's first UTF-16 unit, and offset 0x74 holds
    // its first sector; A keeps its start of 0.
    for (int e = 1; e <= 2; ++e)
        if (out[directory + 128 * e] == 'B')
            qToLittleEndian<quint32>(1, out.data() + directory + 128 * e + 0x74);
    return out;
}

// What one read in pieces saw: whether the callback ran, whether it was given a stream, the bytes
// gathered, the stream's error message and the tree it was handed.
struct PiecesRead {
    bool called = false;
    bool present = false;
    QByteArray bytes;
    QString error;
    CompoundStorage tree;
};

// Reads `name` through the callback form of CompoundFile::read, pulling at most `piece` bytes at a
// time into one buffer and appending what each read returns. A read of 0 ends the stream, a
// negative one ends it with the stream's error, and a null stream means the tree holds no such
// entry.
PiecesRead readInPieces(const QString &path, const QString &name, qint64 piece)
{
    PiecesRead out;
    CompoundFile::read(path, name, [&](const CompoundStorage &tree, StreamPieces *stream) {
        out.called = true;
        out.tree = tree;
        if (!stream)
            return;
        out.present = true;
        QByteArray chunk(qsizetype(piece), Qt::Uninitialized);
        for (;;) {
            const qint64 got = stream->read(chunk.data(), piece);
            if (got < 0) {
                out.error = stream->error();
                return;
            }
            if (got == 0)
                return;
            out.bytes.append(chunk.constData(), qsizetype(got));
        }
    });
    return out;
}

} // namespace

TEST(CompoundFileStream, PiecesAreTheBytesOfAWholeRead)
{
    QTemporaryDir dir;
    const QList<QPair<QByteArray, QByteArray>> streams = {
        {"Contents", pattern(300000)}, {"Other", pattern(50001)}, {"Small", pattern(100)}, {"Empty", {}}};
    struct File {
        const char *what;
        QString path;
        QList<QPair<QByteArray, QByteArray>> streams;
    };
    // B has A's length but starts one byte into the pattern, so a sector of one read in place of
    // the other's shows.
    const QList<QPair<QByteArray, QByteArray>> turns = {{"A", pattern(512 * 40)}, {"B", pattern(512 * 40 + 1).mid(1)}};
    const File files[] = {
        {"libgsf, sectors of 512", dir.filePath(QStringLiteral("v3.prt")), streams},
        {"libgsf, sectors of 4096", dir.filePath(QStringLiteral("v4.prt")), streams},
        {"ours", dir.filePath(QStringLiteral("ours.prt")), streams},
        {"two streams taking turns", dir.filePath(QStringLiteral("turns.prt")), turns},
    };
    // Version 3 and version 4 files of the same streams from libgsf, beside ours and the
    // interleaved one.
    ASSERT_TRUE(writeWithGsf(files[0].path, 512, streams));
    ASSERT_TRUE(writeWithGsf(files[1].path, 4096, streams));
    CompoundStorage tree;
    for (const auto &[name, bytes] : streams)
        tree.setStream(QString::fromLatin1(name), bytes);
    ASSERT_TRUE(CompoundFile::write(files[2].path, tree));
    QFile turnsFile(files[3].path);
    ASSERT_TRUE(turnsFile.open(QIODevice::WriteOnly));
    const QByteArray turnsBytes = interleaved(turns[0].second, turns[1].second);
    ASSERT_EQ(turnsFile.write(turnsBytes), turnsBytes.size());
    turnsFile.close();

    for (const File &file : files) {
        CompoundError error;
        // The whole read is the reference each read in pieces is compared with.
        const std::optional<CompoundStorage> whole = CompoundFile::read(file.path, &error);
        ASSERT_TRUE(whole) << file.what << ": " << error.message.toStdString();
        for (const auto &[name, bytes] : file.streams) {
            ASSERT_TRUE(whole->stream(QString::fromLatin1(name))) << file.what;
            EXPECT_EQ(*whole->stream(QString::fromLatin1(name)), bytes) << file.what;
            // One byte at a time, sizes just across the 64-byte mini sectors and 512-byte sectors,
            // and pieces larger than any stream.
            for (const qint64 piece : {1, 63, 512, 513, 4096, 65536, 1 << 20}) {
                SCOPED_TRACE(testing::Message() << file.what << ", " << name.constData() << " in pieces of " << piece);
                const PiecesRead read = readInPieces(file.path, QString::fromLatin1(name), piece);
                ASSERT_TRUE(read.called && read.present);
                EXPECT_EQ(read.error, QString());
                EXPECT_EQ(read.bytes, bytes);
                // The rest of the tree is all there, without the stream read in pieces.
                EXPECT_EQ(read.tree.stream(QString::fromLatin1(name)), nullptr);
                EXPECT_EQ(read.tree.streams.size() + 1, whole->streams.size());
            }
        }
        // A name that is not there still calls back, with no stream and with the whole tree.
        const PiecesRead missing = readInPieces(file.path, QStringLiteral("Absent"), 512);
        EXPECT_TRUE(missing.called && !missing.present) << file.what;
        EXPECT_EQ(missing.tree, *whole) << file.what;
    }
}

TEST(CompoundFileStream, ADamagedChainIsAnErrorInPieces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    CompoundStorage tree;
    tree.setStream(QStringLiteral("Contents"), pattern(20000));
    ASSERT_TRUE(CompoundFile::write(path, tree));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // The table of sectors is the one our writer puts in the sector the header names first.
    const qsizetype fat = (qsizetype(le32(good, 0x4C)) + 1) * 512;
    const quint32 start = 0;   // the stream of the tree's only big stream starts the file
    struct Case {
        const char *what;
        quint32 sector;
        quint32 next;
    };
    const Case cases[] = {
        {"a chain that loops back", 5, 2},
        {"a chain that leaves the file", 5, 100000},
        {"a chain that ends early", 5, 0xFFFFFFFE},
        {"a chain that runs into free sectors", 5, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        // Counting from the stream's start at sector 0, the table entry of sector 5 is sent back
        // to 2, far past the end, to the end mark or to the free mark.
        qToLittleEndian<quint32>(c.next, bytes.data() + fat + 4 * (start + c.sector));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        // Pieces of one byte, of one sector and larger than the whole stream all run into the
        // damage.
        for (const qint64 piece : {1, 512, 1 << 20}) {
            const PiecesRead read = readInPieces(path, QStringLiteral("Contents"), piece);
            ASSERT_TRUE(read.called && read.present) << c.what;
            EXPECT_FALSE(read.error.isEmpty()) << c.what << " in pieces of " << piece;
            // Whatever came before the error must be fewer than the 20000 bytes and the stream's
            // own first bytes, never bytes of another sector.
            EXPECT_LT(read.bytes.size(), 20000) << c.what;
            EXPECT_EQ(read.bytes, pattern(20000).left(read.bytes.size())) << c.what;
        }
    }
}

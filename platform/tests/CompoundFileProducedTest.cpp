// A stream made while its file is written: every size on either side of the mini-stream limit,
// in pieces of any size, read back by our reader and by libgsf; a maker that fails, or a tree
// that cannot be written, leaves the old file as it was.
#include "CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <gtest/gtest.h>

using namespace varnel;

namespace {

// Bytes of i*7 plus i/251, so two offsets a sector apart differ: byte 0 is 0 while byte 512 is
// (3584 + 2) & 0xFF = 2, and a sector read from the wrong place does not compare equal.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The tree written beside the produced stream: a 300-byte stream whose name starts with control
// character 5, a 9000-byte stream, and a storage with one byte of its class id set and a 5000-byte
// stream of its own.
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

// A maker of "Contents" that hands the bytes to put in pieces of `piece`, the last one shorter:
// 4097 bytes in pieces of 1000 go as 1000, 1000, 1000, 1000 and 97. It returns false as soon as
// put does, and with no bytes it never calls put.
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
    // The test's own reference to the input is dropped whether or not libgsf could parse it.
    g_object_unref(input);
    if (!infile)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (GsfInput *child = gsf_infile_child_by_name(infile, name)) {
        QByteArray data(qsizetype(gsf_input_size(child)), '\0');
        // An empty stream needs no read; otherwise a failed gsf_input_read leaves the result
        // nullopt.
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
    // Sizes on either side of the 4096-byte mini-stream limit, plus ones past 64 KB and 1 MB;
    // pieces of 1000 divide no sector, 4096 matches the limit, and 1 MB hands every stream but the
    // largest over in one call.
    for (const qsizetype size : {0, 1, 4095, 4096, 4097, 65536 + 3, 1024 * 1024 + 5}) {
        for (const qsizetype piece : {qsizetype(1000), qsizetype(4096), qsizetype(1 << 20)}) {
            SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
            const QByteArray bytes = pattern(size);
            CompoundError error;
            // Every pass writes over the same path, so each write also replaces the file of the
            // pass before.
            ASSERT_TRUE(CompoundFile::write(path, beside, producing(bytes, piece), &error))
                << error.message.toStdString();
            const std::optional<CompoundStorage> read = CompoundFile::read(path, &error);
            ASSERT_TRUE(read) << error.message.toStdString();
            // What must come back is the tree beside with "Contents" added, holding exactly the
            // made bytes.
            CompoundStorage expected = beside;
            expected.setStream(QStringLiteral("Contents"), bytes);
            ASSERT_EQ(read->streams.size(), expected.streams.size());
            for (const CompoundStream &s : expected.streams) {
                ASSERT_TRUE(read->stream(s.name)) << s.name.toStdString();
                EXPECT_EQ(*read->stream(s.name), s.data) << s.name.toStdString();
            }
            ASSERT_EQ(read->storages.size(), 1u);
            EXPECT_EQ(read->storages[0], beside.storages[0]);
            // libgsf must read the same "Contents", and the 9000-byte stream beside it must be
            // unharmed by the produced one.
            EXPECT_EQ(gsfStream(path, "Contents"), bytes);
            EXPECT_EQ(gsfStream(path, "Big"), *beside.stream(QStringLiteral("Big")));
        }
    }
}

TEST(CompoundFileProduced, AFailureLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.prt"));
    // A complete file whose bytes each failing case below must leave untouched.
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
    // This tree already holds an entry called "Contents", the produced stream's own name.
    clash.setStream(QStringLiteral("Contents"), QByteArray("old"));
    CompoundStorage badName = treeBeside();
    badName.setStream(QStringLiteral("a:b"), QByteArray("x"));
    // Fails after some pieces went to the file, and before any.
    const ProducedStream failsLate{QStringLiteral("Contents"), [](const ProducedStream::Put &put) {
                                       // Both puts go through, 8192 bytes and then 10, before the
                                       // maker returns false, so part of the stream is already in
                                       // the file when the failure comes.
                                       const QByteArray piece = pattern(8192);
                                       return put(piece.constData(), piece.size()) && put(piece.constData(), 10)
                                              && false;
                                   }};
    const ProducedStream failsAtOnce{QStringLiteral("Contents"), [](const ProducedStream::Put &) { return false; }};
    // The last case pairs a name of 32 units with the maker of failsAtOnce.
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
        // Each refusal must carry a message.
        EXPECT_FALSE(error.message.isEmpty()) << c.what;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << c.what;
        file.close();
        // Only plan.prt is left in the directory, so no temporary file of a failed write stays
        // behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.prt")}) << c.what;
    }
}

// Compound files: names with control characters, nested storages with class ids, exact copies
// of a tree, and replacing a file without ever leaving half of one.
#include "CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnel;

namespace {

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
    EXPECT_TRUE(read->stream(QString(QChar(5)) + QStringLiteral("SummaryInformation")));

    // A storage copied from one file into another keeps its class id, streams and sub-storages.
    CompoundStorage copy;
    copy.setStorage(*read->storage(QStringLiteral("Embedding 7")));
    const QString second = dir.filePath(QStringLiteral("copy.prt"));
    ASSERT_TRUE(CompoundFile::write(second, copy));
    const std::optional<CompoundStorage> again = CompoundFile::read(second);
    ASSERT_TRUE(again);
    expectSameTree(*tree.storage(QStringLiteral("Embedding 7")), *again->storage(QStringLiteral("Embedding 7")));
}

TEST(CompoundFile, RefusesWhatIsNotACompoundFile)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("plain text"), QByteArray(4096, '\xD0'),
                                    QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\xFF')}) {
        CompoundError error;
        EXPECT_FALSE(CompoundFile::fromBytes(bytes, &error));
        EXPECT_FALSE(error.message.isEmpty());
    }
    EXPECT_FALSE(CompoundFile::read(QStringLiteral("/nonexistent/plan.prt")));
    QTemporaryDir dir;
    CompoundError error;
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
    for (const QByteArray &bytes : {*whole, whole->left(whole->size() / 2), whole->left(4096), damaged}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const std::optional<CompoundStorage> fromMemory = CompoundFile::fromBytes(bytes);
        CompoundError error;
        const std::optional<CompoundStorage> fromDisc = CompoundFile::read(path, &error);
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
    bad.setStream(QStringLiteral("a/b"), QByteArray("x"));
    EXPECT_FALSE(CompoundFile::write(path, bad));
    bad.streams.clear();
    bad.setStream(QString(32, u'n'), QByteArray("x"));
    EXPECT_FALSE(CompoundFile::write(path, bad));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.prt")});
}

// The plan document: damaged files, foreign embedded storages, the area trailer, the save's
// order and its safety, and the sizes of picture items.
#include "ByteStream.h"
#include "Files.h"
#include "CompoundFile.h"
#include "Dib.h"
#include "EditorContext.h"
#include "LedrixTexts.h"
#include "PlanArchive.h"
#include "PlanTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <vector>

using namespace ledrix;
using namespace ledrix::test;

namespace {

class PlanDocumentTest : public PlanTest {};

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void writePlan(const QString &path, const QByteArray &contents, std::optional<QByteArray> summary = std::nullopt)
{
    varnel::CompoundStorage root;
    root.setStream(QStringLiteral("Contents"), contents);
    if (summary)
        root.setStream(summaryStreamName(), *summary);
    ASSERT_TRUE(varnel::CompoundFile::write(path, root));
}

// The 125-byte record of a default rectangle.
QByteArray rectRecord()
{
    CDrawDoc doc;
    doc.AddObject(new CDrawRect(PlanRect{}));
    return writeContents(doc, {}, 1252).mid(4 + 2 + 6 + 9, 125);
}

QByteArray rectEntry()
{
    return hex("FFFF 0000 0900") + "CDrawRect" + rectRecord();
}

QByteArray oleRecordHead()
{
    CDrawDoc doc;
    doc.AddObject(new CDrawOleObj(PlanRect{}));
    // Base record and extent, without the item reference.
    return writeContents(doc, {}, 1252).mid(4 + 2 + 6 + 11, 115 + 8);
}

// A plan of one embedded object with no content whose item has number `number`.
QByteArray contentsWithItem(std::uint32_t number)
{
    CDrawDoc doc;
    auto *ole = new CDrawOleObj(PlanRect{10, 100, 110, 0});
    ole->item = std::make_unique<CDrawItem>(&doc, ole, number);
    ole->extent = QSize(2540, 2540);
    doc.AddObject(ole);
    return writeContents(doc, QSize(865, 525), 1252);
}

} // namespace

TEST_F(PlanDocumentTest, DamagedPlanFilesFailCleanly)
{
    CDrawDoc source;
    addOneOfEach(source);
    const QByteArray valid = writeContents(source, QSize(865, 525), 1252);
    const QByteArray paper = hex("FFFFFF00");
    const QByteArray item = hex("FFFF 0000 0900") + "CDrawItem" + hex("00010000 01000000 01000000 0000 01000000");
    const QByteArray rect = rectEntry();
    const QByteArray end = hex("00000000");
    QByteArray hugeString = rectRecord();
    hugeString.replace(hugeString.size() - 9, 1, hex("FF FFFF FFFFFFF0"));
    QByteArray twiceUtf16 = rectRecord();
    twiceUtf16.replace(twiceUtf16.size() - 9, 1, hex("FF FEFF FF FEFF"));

    struct Case {
        const char *name;
        QByteArray file;   // whole file when not empty
        QByteArray contents;
    };
    QByteArray wrongForm = item;
    wrongForm[15] = 1;
    const Case cases[] = {
        {"not a compound file", QByteArray("this is not a plan"), {}},
        {"empty file", QByteArray(1, '\0').left(0) + QByteArray(" "), {}},
        {"unknown class", {}, paper + hex("0100 FFFF 0000 0800") + "CDrawXyz" + rectRecord() + end},
        {"schema 1", {}, paper + hex("0100 FFFF 0100 0900") + "CDrawRect" + rectRecord() + end},
        {"object listed twice", {}, paper + hex("0200") + rect + hex("0200") + end},
        {"empty reference in the list", {}, paper + hex("0100 0000") + end},
        {"reference out of range", {}, paper + hex("0100") + rect + hex("01000000 0900")},
        {"class tag out of range", {}, paper + hex("0200") + rect + hex("0580") + rectRecord() + end},
        {"item list names a rectangle", {}, paper + hex("0100") + rect + hex("01000000 0200")},
        {"item in the object list", {}, paper + hex("0100") + item + end},
        {"rectangle inside an embedded object", {}, paper + hex("0100 FFFF 0000 0B00") + "CDrawOleObj" + oleRecordHead() + rect + end},
        {"item of two objects", {}, paper + hex("0200 FFFF 0000 0B00") + "CDrawOleObj" + oleRecordHead() + item
                                        + hex("0180") + oleRecordHead() + hex("0400") + end},
        {"item listed twice", {}, paper + hex("0100 FFFF 0000 0B00") + "CDrawOleObj" + oleRecordHead() + item
                                      + hex("02000000 0400 0400")},
        {"item of another form", {}, paper + hex("0100 FFFF 0000 0B00") + "CDrawOleObj" + oleRecordHead() + wrongForm + end},
        {"more objects than bytes", {}, paper + hex("E803") + end},
        {"long count larger than the data", {}, paper + hex("FFFF FFFFFFFF") + end},
        {"more items than bytes", {}, paper + hex("0000 FFFFFFFF 0100")},
        {"more points than bytes", {}, paper + hex("0100 FFFF 0000 0900") + "CDrawPoly" + rectRecord().left(116) + hex("FFFF FFFF 00000000")},
        {"huge string length", {}, paper + hex("0100 FFFF 0000 0900") + "CDrawRect" + hugeString + end},
        {"string marked UTF-16 twice", {}, paper + hex("0100 FFFF 0000 0900") + "CDrawRect" + twiceUtf16 + end},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("bad.prt"));
        if (!c.file.isEmpty())
            writeBytes(file, c.file);
        else
            writePlan(file, c.contents);
        prompts.messages.clear();
        EXPECT_FALSE(doc.OnOpenDocument(file));
        // The file is there: the message says where its first save keeps it.
        EXPECT_EQ(prompts.messages, QList<int>{kStrDamagedPlanKept});
        EXPECT_FALSE(doc.IsModified());
    }
    // No file at all: there is nothing to keep.
    prompts.messages.clear();
    EXPECT_FALSE(doc.OnOpenDocument(path(QStringLiteral("gone.prt"))));
    EXPECT_EQ(prompts.messages, QList<int>{kStrFailedToOpen});

    // Cut anywhere before the area trailer, the stream fails; the objects before the cut stay.
    const qsizetype trailer = valid.size() - 8;
    for (qsizetype length = 0; length < trailer; ++length) {
        CDrawDoc read;
        const ContentsResult result = readContents(valid.left(length), read, 1252);
        ASSERT_FALSE(result.ok) << length;
        EXPECT_LE(read.objects.size(), 4) << length;
    }
    // Within the trailer, it opens: the bytes present count, the missing ones are zero.
    for (qsizetype length = trailer; length <= valid.size(); ++length) {
        CDrawDoc read;
        const ContentsResult result = readContents(valid.left(length), read, 1252);
        ASSERT_TRUE(result.ok) << length;
        EXPECT_EQ(read.objects.size(), 4);
    }
    CDrawDoc noTrailer;
    EXPECT_EQ(readContents(valid.left(trailer), noTrailer, 1252).area, QSize(865, 525));
    // A side outside 1 to the largest picture is no area: the default stands in.
    const struct {
        QByteArray trailer;
        QSize area;
    } trailers[] = {
        {valid.mid(trailer, 3), QSize(865, 525)},    // short: the height reads as 0
        {hex("00000000 0D020000"), QSize(865, 525)},
        {hex("00200000 01000000"), QSize(8192, 1)},
        {hex("01200000 0D020000"), QSize(865, 525)},
        {hex("00800000 00800000"), QSize(865, 525)},
        {hex("FFFFFFFF 0D020000"), QSize(865, 525)},
    };
    for (const auto &t : trailers) {
        CDrawDoc read;
        EXPECT_EQ(readContents(valid.left(trailer) + t.trailer, read, 1252).area, t.area) << t.trailer.toHex().data();
    }
}

TEST_F(PlanDocumentTest, APlanWhoseOpenFailedKeepsTheOldFileAtItsFirstSave)
{
    CDrawDoc source;
    addOneOfEach(source);
    const QByteArray valid = writeContents(source, QSize(865, 525), 1252);
    const QString file = path(QStringLiteral("3.prt"));
    // Damaged after the second object: the first two are read and stay.
    writePlan(file, valid.left(valid.size() / 2));
    const QByteArray damaged = varnel::test::fileBytes(file);
    EXPECT_FALSE(doc.OnOpenDocument(file));
    EXPECT_EQ(doc.objects.size(), 2);
    doc.SetPathName(file);

    ASSERT_TRUE(doc.OnSaveDocument(file));
    EXPECT_EQ(varnel::test::fileBytes(file + QStringLiteral(".bak")), damaged);
    CDrawDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(file));
    EXPECT_EQ(reread.objects.size(), 2);

    // Only the first save keeps a copy: the next one leaves the backup alone.
    QFile::remove(file + QStringLiteral(".bak"));
    ASSERT_TRUE(doc.OnSaveDocument(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bak")));
}

TEST_F(PlanDocumentTest, DamagedSummaryStreamsLeaveAFreshSummary)
{
    doc.OnNewDocument();
    doc.summary->setTitle(QStringLiteral("Ground floor"));
    doc.summary->IncrementRevision();
    const QByteArray good = doc.summary->write();
    const QByteArray contents = writeContents(doc, QSize(865, 525), 1252);

    auto patched = [&](qsizetype at, const QByteArray &bytes) {
        QByteArray copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    const QByteArray cases[] = {
        good.left(27),                                  // header cut short
        good.left(40),                                  // section list cut short
        patched(44, hex("FFFFFF7F")),                   // section far outside
        patched(44, hex("A5010000")),                   // section just past the end
        patched(52, hex("FFFFFFFF")),                   // more properties than bytes
        good.left(48 + 8 + 8 * 10),                     // property table cut short
    };
    for (const QByteArray &summary : cases) {
        writePlan(path(QStringLiteral("s.prt")), contents, summary);
        prompts.messages.clear();
        ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("s.prt"))));
        EXPECT_TRUE(prompts.messages.isEmpty());
        EXPECT_EQ(doc.summary->revisionNumber(), QStringLiteral("0"));
        EXPECT_EQ(doc.summary->title(), QString());
    }

    // A value offset outside the stream or a type not known here drops just that property,
    // and the set can be written again.
    const qsizetype table = 48 + 8;
    QByteArray mixed = patched(table + 4, hex("FFFFFF00"));              // property 1's offset
    const qsizetype titleValue = 48 + qFromLittleEndian<quint32>(good.constData() + table + 8 + 4);
    mixed.replace(titleValue, 4, hex("99000000"));                        // the title's type
    writePlan(path(QStringLiteral("m.prt")), contents, mixed);
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("m.prt"))));
    EXPECT_EQ(doc.summary->revisionNumber(), QStringLiteral("1"));
    EXPECT_EQ(doc.summary->summarySection()->item(PID_TITLE), nullptr);
    EXPECT_EQ(doc.summary->summarySection()->item(PID_CODEPAGE), nullptr);
    ASSERT_TRUE(doc.OnSaveDocument(path(QStringLiteral("m2.prt"))));
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("m2.prt"))));
    EXPECT_EQ(doc.summary->revisionNumber(), QStringLiteral("2"));

    // A set without the summary section gets a fresh one.
    CPropSet other;
    other.AddSection(Fmtid{1})->Set(2, hex("05000000 4F74686572 000000"), VT_LPSTR);
    writePlan(path(QStringLiteral("o.prt")), contents, other.write());
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("o.prt"))));
    ASSERT_NE(doc.summary->summarySection(), nullptr);
    EXPECT_EQ(doc.summary->revisionNumber(), QStringLiteral("0"));
    ASSERT_TRUE(doc.OnSaveDocument(path(QStringLiteral("o.prt"))));
    EXPECT_EQ(doc.summary->revisionNumber(), QStringLiteral("1"));

    // A revision that does not start with digits counts as 0.
    CDocSummary summary;
    for (const auto &[stored, next] : {std::pair{"abc", "1"}, {"12b", "13"}, {"", "1"}, {"99", "100"}}) {
        summary.summarySection()->Set(PID_REVNUMBER, QByteArray(4, '\0'), VT_LPSTR);
        ByteWriter w;
        w.u32(std::uint32_t(qstrlen(stored) + 1));
        w.raw(QByteArray(stored) + '\0');
        summary.summarySection()->Set(PID_REVNUMBER, w.bytes(), VT_LPSTR);
        summary.IncrementRevision();
        EXPECT_EQ(summary.revisionNumber(), QString::fromLatin1(next)) << stored;
    }
}

TEST_F(PlanDocumentTest, AForeignStorageIsKeptDrawnAndWrittenBackUnchanged)
{
    varnel::CompoundStorage root;
    root.setStream(QStringLiteral("Contents"), contentsWithItem(7));
    varnel::CompoundStorage foreign;
    foreign.name = QStringLiteral("Embedding 7");
    foreign.classId = {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    foreign.setStream(QString(QChar(1)) + QStringLiteral("Ole"), hex("0100000200000000"));
    foreign.setStream(QString(QChar(1)) + QStringLiteral("CompObj"), QByteArray(90, '\x07'));
    foreign.setStream(QStringLiteral("CONTENTS"), QByteArray(5000, 'z'));
    varnel::CompoundStorage inner;
    inner.name = QStringLiteral("ObjectPool");
    inner.setStream(QStringLiteral("Data"), QByteArray("inner"));
    foreign.setStorage(inner);
    root.setStorage(foreign);
    // A "Picture" stream that is not a PNG is foreign too.
    ASSERT_TRUE(varnel::CompoundFile::write(path(QStringLiteral("f.prt")), root));

    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("f.prt"))));
    ASSERT_EQ(doc.items.size(), 1);
    CDrawItem *item = doc.items.first();
    EXPECT_EQ(item->itemNumber, 7u);
    EXPECT_FALSE(item->isPicture());
    EXPECT_FALSE(item->UpdateExtent());

    // It draws as a framed placeholder: its border and its inside differ from the paper.
    FakeView view;
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setTransform(view.mapping().transform());
        doc.DrawObjects(painter, &view);
    }
    const QPoint topLeft = view.mapping().LogicalToClient(QPoint(10, 100));
    const QPoint inside = view.mapping().LogicalToClient(QPoint(20, 90));
    EXPECT_EQ(image.pixelColor(topLeft), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(inside), QColor(Qt::white));

    // Saved after another object was added, every stream of it is byte-identical.
    doc.AddObject(new CDrawRect(PlanRect{0, 5, 5, 0}));
    ASSERT_TRUE(doc.OnSaveDocument(path(QStringLiteral("g.prt"))));
    const auto saved = varnel::CompoundFile::read(path(QStringLiteral("g.prt")));
    ASSERT_TRUE(saved);
    const varnel::CompoundStorage *back = saved->storage(QStringLiteral("Embedding 7"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->classId, foreign.classId);
    for (const varnel::CompoundStream &s : foreign.streams)
        EXPECT_EQ(*back->stream(s.name), s.data) << s.name.toStdString();
    ASSERT_TRUE(back->storage(QStringLiteral("ObjectPool")));
    EXPECT_EQ(*back->storage(QStringLiteral("ObjectPool"))->stream(QStringLiteral("Data")), QByteArray("inner"));
    // Its record keeps its number.
    CDrawDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path(QStringLiteral("g.prt"))));
    ASSERT_FALSE(again.items.isEmpty());
    EXPECT_EQ(again.items.first()->itemNumber, 7u);

    // A copy takes the storage, and the next unused number.
    auto *ole = static_cast<CDrawOleObj *>(doc.objects.first());
    auto *copy = static_cast<CDrawOleObj *>(ole->Clone(&doc));
    EXPECT_EQ(copy->item->itemNumber, 1u);
    EXPECT_EQ(copy->item->storage()->streams, back->streams);
    // Destroying an object takes its storage out of the document.
    doc.RemoveObject(copy);
    copy->Destroy();
    EXPECT_EQ(doc.items.size(), 1);

    // Not a PNG in "Picture": foreign as well.
    varnel::CompoundStorage notPng;
    notPng.name = QStringLiteral("Embedding 7");
    notPng.setStream(QStringLiteral("Picture"), QByteArray("\x89PNG\r\n\x1a\n broken"));
    root.setStorage(notPng);
    ASSERT_TRUE(varnel::CompoundFile::write(path(QStringLiteral("n.prt")), root));
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("n.prt"))));
    ASSERT_FALSE(doc.items.isEmpty());
    EXPECT_FALSE(doc.items.first()->isPicture());
    EXPECT_EQ(*doc.items.first()->storage(), notPng);
}

TEST_F(PlanDocumentTest, TheAreaTrailerSetsTheAreaOnlyWhileNoneIsSet)
{
    QSize &area = EditorContext::current().g_projectSize;
    QByteArray noTrailer = writeContents(doc, QSize(), 1252);
    noTrailer.chop(8);
    writePlan(path(QStringLiteral("none.prt")), noTrailer);
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("none.prt"))));
    EXPECT_EQ(area, QSize(865, 525));

    writePlan(path(QStringLiteral("other.prt")), writeContents(doc, QSize(2000, 1500), 1252));
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("other.prt"))));
    EXPECT_EQ(area, QSize(865, 525));

    area = QSize(0, 0);
    ASSERT_TRUE(doc.OnOpenDocument(path(QStringLiteral("other.prt"))));
    EXPECT_EQ(area, QSize(2000, 1500));
    // Saved, the document carries the area of the editor.
    ASSERT_TRUE(doc.OnSaveDocument(path(QStringLiteral("saved.prt"))));
    EXPECT_TRUE(varnel::CompoundFile::read(path(QStringLiteral("saved.prt")))->stream("Contents")->endsWith(hex("D0070000 DC050000")));
}

TEST_F(PlanDocumentTest, SavingRunsItsStepsInOrderAndCountsRevisionsAndEditTime)
{
    doc.OnNewDocument();
    const QString file = path(QStringLiteral("1.prt"));
    QStringList steps;
    doc.hooks.writePlanPicture = [&](const QString &p, QString *) {
        steps << QStringLiteral("picture %1 revision %2 file %3").arg(p == file).arg(doc.summary->revisionNumber()).arg(QFile::exists(file));
        return true;
    };
    doc.hooks.commitWorkingCopy = [&] { steps << QStringLiteral("commit file %1").arg(QFile::exists(file)); };
    doc.summary->setAuthor(QStringLiteral("Ana"));
    doc.AddObject(new CDrawRect(PlanRect{0, 1, 1, 0}));
    EXPECT_TRUE(doc.IsModified());
    now += 5 * kTicksPerMinute;
    ASSERT_TRUE(doc.OnSaveDocument(file));
    // The file first: the picture shows what it holds, and the commit follows both.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("picture 1 revision 1 file 1"), QStringLiteral("commit file 1")}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.summary->lastAuthor(), QStringLiteral("Ana"));
    EXPECT_EQ(doc.summary->editTimeTicks(), 5 * kTicksPerMinute);
    EXPECT_EQ(doc.summary->fileTime(PID_LASTSAVE_DTM), now);
    for (int i = 2; i <= 10; ++i)
        ASSERT_TRUE(doc.OnSaveDocument(file));
    CDrawDoc read;
    ASSERT_TRUE(read.OnOpenDocument(file));
    EXPECT_EQ(read.summary->revisionNumber(), QStringLiteral("10"));
    EXPECT_EQ(read.summary->editTime(), QStringLiteral("5 min"));

    // An export writes a copy: the plan's own file stays the target, and the flag stays.
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.SaveExport(path(QStringLiteral("export.drw"))));
    EXPECT_EQ(doc.pathName(), file);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(steps.size(), 20);

    // Paper colour: the dialog opens at black; OK sets the colour and marks the plan.
    doc.SetModifiedFlag(false);
    prompts.colour = rgb(10, 20, 30);
    EXPECT_TRUE(doc.OnCmdMsg(ID_PAPER_COLOUR));
    EXPECT_EQ(prompts.colourAskedAt, QList<Colorref>{0});
    EXPECT_EQ(doc.paperColour, rgb(10, 20, 30));
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    prompts.colour.reset();
    doc.OnCmdMsg(ID_PAPER_COLOUR);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_OPEN));
}

TEST_F(PlanDocumentTest, ASaveThatCannotBeWrittenLeavesTheOldFile)
{
    const QString file = path(QStringLiteral("old.prt"));
    doc.AddObject(new CDrawRect(PlanRect{0, 1, 1, 0}));
    ASSERT_TRUE(doc.OnSaveDocument(file));
    const QByteArray before = varnel::test::fileBytes(file);
    for (int i = 0; i < 3000; ++i)
        doc.AddObject(new CDrawRect(PlanRect{i, 1, 1, 0}));

    bool saved;
    {
        // The disc refuses anything above 64 KiB.
        const varnel::test::FileSizeLimit full(64 * 1024);
        saved = doc.OnSaveDocument(file);
    }

    EXPECT_FALSE(saved);
    // The file and the system's cause are named.
    EXPECT_EQ(prompts.messages, QList<int>{kStrPlanNotSaved});
    EXPECT_EQ(doc.saveFailure().file, file);
    EXPECT_FALSE(doc.saveFailure().reason.isEmpty());
    EXPECT_EQ(prompts.texts, QStringList{text(kStrPlanNotSaved).arg(QDir::toNativeSeparators(file), doc.saveFailure().reason)});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(varnel::test::fileBytes(file), before);
    EXPECT_FALSE(doc.OnSaveDocument(path(QStringLiteral("no/such/folder/x.prt"))));
}

// Each step of a save runs only when the one before it went: the file, the picture of what the
// file holds, the commit of the rows. A failed step says which file and why, once.
TEST_F(PlanDocumentTest, AFailedStepEndsTheSaveAndNamesItsFileAndCause)
{
    const QString file = path(QStringLiteral("plan.prt"));
    const QString picture = varnel::planPicturePath(file);
    QStringList steps;
    bool pictureGoes = true;
    doc.hooks.writePlanPicture = [&](const QString &, QString *reason) {
        steps << QStringLiteral("picture");
        if (!pictureGoes)
            *reason = QStringLiteral("the picture's own reason");
        return pictureGoes;
    };
    doc.hooks.commitWorkingCopy = [&] { steps << QStringLiteral("commit"); };
    doc.OnNewDocument();
    const struct {
        const char *name;
        bool fileGoes;
        bool pictureGoes;
        QStringList steps;
        QString failed; // the file the message names; none when the save went
    } cases[] = {
        {"the plan file cannot be written", false, true, {}, file},
        {"the picture cannot be written", true, false, {QStringLiteral("picture")}, picture},
        {"every step goes", true, true, {QStringLiteral("picture"), QStringLiteral("commit")}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        prompts.messages.clear();
        prompts.texts.clear();
        QFile::remove(file);
        QDir().rmdir(file);
        if (!c.fileGoes) {
            ASSERT_TRUE(QDir().mkdir(file)); // a folder where the file belongs
        }
        pictureGoes = c.pictureGoes;
        doc.AddObject(new CDrawRect(PlanRect{0, 1, 1, 0}));
        const qsizetype objects = doc.objects.size();

        EXPECT_EQ(doc.OnSaveDocument(file), c.failed.isEmpty());
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(doc.IsModified(), !c.failed.isEmpty());
        if (c.failed.isEmpty()) {
            EXPECT_TRUE(prompts.messages.isEmpty());
        } else {
            EXPECT_EQ(doc.saveFailure().file, c.failed);
            EXPECT_FALSE(doc.saveFailure().reason.isEmpty());
            EXPECT_EQ(prompts.messages, QList<int>{kStrPlanNotSaved});
            EXPECT_EQ(prompts.texts, QStringList{text(kStrPlanNotSaved)
                                                      .arg(QDir::toNativeSeparators(c.failed), doc.saveFailure().reason)});
        }
        // A written file holds the drawing, whatever came after it.
        if (c.fileGoes) {
            CDrawDoc read;
            ASSERT_TRUE(read.OnOpenDocument(file));
            EXPECT_EQ(read.objects.size(), objects);
        }
    }

    // An export names its own file.
    prompts.messages.clear();
    prompts.texts.clear();
    const QString exported = path(QStringLiteral("no/such/folder/x.drw"));
    EXPECT_FALSE(doc.SaveExport(exported));
    EXPECT_EQ(prompts.messages, QList<int>{kStrPlanNotExported});
    EXPECT_EQ(prompts.texts, QStringList{text(kStrPlanNotExported)
                                              .arg(QDir::toNativeSeparators(exported), doc.saveFailure().reason)});
    EXPECT_FALSE(doc.saveFailure().reason.isEmpty());
}

constexpr int kKilledPlanSize = 2500; // the kills follow the save, whatever it takes

void fillKilledPlan(CDrawDoc &doc)
{
    for (int i = 0; i < kKilledPlanSize; ++i)
        doc.AddObject(new CDrawRect(PlanRect{i, 1, 1, 0}));
}

// The child of the next test: saves a large plan over the file it is given.
TEST_F(PlanDocumentTest, SaveChild)
{
    const QByteArray target = qgetenv("LEDRIX_SAVE_CHILD");
    if (target.isEmpty())
        GTEST_SKIP() << "run by KilledSavesLeaveTheOldOrTheNewPlan";
    fillKilledPlan(doc);
    std::printf("saving\n");
    std::fflush(stdout);
    for (;;)
        doc.OnSaveDocument(QString::fromLocal8Bit(target));
}

TEST_F(PlanDocumentTest, KilledSavesLeaveTheOldOrTheNewPlan)
{
    // The kills fall at moments spread over the child's first save and the two after it, as
    // long as one save of its plan takes on this machine now.
    qint64 saveMs = 1;
    {
        CDrawDoc big;
        fillKilledPlan(big);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(big.OnSaveDocument(path(QStringLiteral("timing.prt"))));
        saveMs = std::max<qint64>(1, clock.elapsed());
    }
    doc.AddObject(new CDrawRect(PlanRect{0, 1, 1, 0})); // the old plan: one object
    constexpr int kRounds = 20;
    constexpr int kAtOnce = 4; // children side by side: most of a round is the child's start
    struct Round {
        int number = 0;
        QString file;
        std::unique_ptr<QProcess> child;
        QByteArray output;
        QElapsedTimer saving; // since the child began to save
        bool killed = false;
    };
    int sawNew = 0;
    for (int first = 0; first < kRounds; first += kAtOnce) {
        std::vector<Round> rounds(kAtOnce);
        for (int i = 0; i < kAtOnce; ++i) {
            Round &r = rounds[i];
            r.number = first + i;
            r.file = path(QStringLiteral("kill%1.prt").arg(r.number));
            ASSERT_TRUE(doc.OnSaveDocument(r.file));
            r.child = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LEDRIX_SAVE_CHILD"), r.file);
            r.child->setProcessEnvironment(env);
            r.child->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_filter=PlanDocumentTest.SaveChild")});
            ASSERT_TRUE(r.child->waitForStarted());
        }
        for (int left = kAtOnce; left > 0;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            for (Round &r : rounds) {
                if (r.killed)
                    continue;
                if (!r.saving.isValid()) {
                    r.output += r.child->readAllStandardOutput();
                    if (r.output.contains("saving"))
                        r.saving.start();
                    else
                        ASSERT_EQ(r.child->state(), QProcess::Running) << r.number << " ended before saving";
                    continue;
                }
                if (r.saving.elapsed() >= r.number * 3 * saveMs / kRounds) {
                    r.child->kill();
                    r.child->waitForFinished();
                    r.killed = true;
                    --left;
                }
            }
        }
        for (const Round &r : rounds) {
            CDrawDoc read;
            ASSERT_TRUE(read.OnOpenDocument(r.file)) << r.number;
            ASSERT_TRUE(read.objects.size() == 1 || read.objects.size() == kKilledPlanSize) << read.objects.size();
            sawNew += read.objects.size() == kKilledPlanSize;
        }
    }
    std::printf("rounds that ended with the new plan: %d of %d (one save: %lld ms)\n", sawNew, kRounds,
                static_cast<long long>(saveMs));
}

TEST_F(PlanDocumentTest, PictureItemsTakeTheirNaturalSizeAndScale)
{
    auto *ole = new CDrawOleObj(PlanRect{10, 200, 10, 200});
    ole->item = std::make_unique<CDrawItem>(&doc, ole);
    doc.AddObject(ole);
    EXPECT_EQ(ole->item->itemNumber, 1u);
    EXPECT_EQ(ole->item->adviseAspect, 1u);
    EXPECT_EQ(ole->item->drawAspect, 1u);
    EXPECT_EQ(ole->item->monikerFlag, 0);
    doc.SetModifiedFlag(false);

    // 100 x 100 pixels at 100 dpi: one inch, 2540 x 2540, a 100 x 100 rectangle right and down.
    ASSERT_TRUE(ole->item->setPicture(picture(100, 100, Qt::red, 3937)));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ole->extent, QSize(2540, 2540));
    EXPECT_EQ(ole->position, (PlanRect{10, 200, 110, 100}));

    // Twice the width doubles the rectangle's width.
    ASSERT_TRUE(ole->item->setPicture(picture(200, 100, Qt::red, 3937)));
    EXPECT_EQ(ole->extent, QSize(5080, 2540));
    EXPECT_EQ(ole->position, (PlanRect{10, 200, 210, 100}));
    EXPECT_FALSE(ole->item->UpdateExtent());

    // A copy starts at extent (0, 0) and takes its natural size at the first position query.
    auto *copy = static_cast<CDrawOleObj *>(ole->Clone(&doc));
    EXPECT_EQ(copy->item->itemNumber, 2u);
    EXPECT_EQ(copy->extent, QSize(0, 0));
    EXPECT_EQ(copy->position, ole->position);
    copy->MoveTo(PlanRect{0, 50, 0, 50}, nullptr);
    EXPECT_EQ(copy->item->OnGetItemPosition(), (PlanRect{0, 50, 200, -50}));
    EXPECT_EQ(copy->extent, QSize(5080, 2540));

    // With its own resolution: 11811 dots per metre (300 dpi) make 300 pixels an inch; a
    // PNG that states none is taken at 96 dpi.
    ASSERT_TRUE(copy->item->setPicture(picture(300, 150, Qt::blue, 11811)));
    EXPECT_EQ(copy->item->naturalExtent(), QSize(2540, 1270));
    QByteArray png = copy->item->pictureBytes();
    const qsizetype phys = png.indexOf("pHYs");
    ASSERT_GT(phys, 4);
    png.remove(phys - 4, 4 + 4 + 9 + 4);
    varnel::CompoundStorage storage;
    storage.setStream(QStringLiteral("Picture"), png);
    copy->item->loadStorage(&storage);
    ASSERT_TRUE(copy->item->isPicture());
    EXPECT_EQ(copy->item->naturalExtent(), QSize(7938, 3969));   // 300 * 2540 / 96 = 7937.5

    // The picture is stretched into the position, with a border on the screen only.
    FakeView view(QSize(600, 600));
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setTransform(view.mapping().transform());
        ole->Draw(painter);
    }
    EXPECT_EQ(image.pixelColor(view.mapping().LogicalToClient(QPoint(60, 150))), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(view.mapping().LogicalToClient(QPoint(10, 200))), QColor(Qt::black));

    for (const auto &[a, b, c, expected] : {std::tuple{2540, 10, 254, 100}, {-127, 1, 254, -1},
                                           {127, 1, 254, 1}, {126, 1, 254, 0}, {5, 7, 0, -1}})
        EXPECT_EQ(MulDiv(a, b, c), expected) << a << " " << b << " " << c;
}

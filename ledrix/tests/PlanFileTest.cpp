// The plan file: golden bytes of the Contents and summary streams, round trips of every class
// and field, the string forms, long tags and counts, the code page of texts, and files read
// back by an independent reader.
#include "ByteStream.h"
#include "CompoundFile.h"
#include "EditorContext.h"
#include "PlanArchive.h"
#include "PlanTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace ledrix;
using namespace ledrix::test;

namespace {

class PlanFileTest : public PlanTest {};

// Compares only the fields that every drawing object carries. The back pointer to the document and
// the fields of each subclass are checked by expectSameObjects.
void expectSameBase(const CDrawObj &a, const CDrawObj &b)
{
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.usePen, b.usePen);
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.useBrush, b.useBrush);
    EXPECT_EQ(a.brush, b.brush);
    EXPECT_EQ(a.useFont, b.useFont);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.textColour, b.textColour);
    EXPECT_EQ(a.text, b.text);
}

// Walks both documents in order. Each object read must point back to b as its document and match x
// in its base fields. The class of x then decides which further fields are compared, and y must be
// of that same class or the test stops. Objects of any other class get only the base check.
void expectSameObjects(const CDrawDoc &a, const CDrawDoc &b)
{
    // An assertion rather than an expectation, so the indexing below never runs past the shorter
    // list.
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (qsizetype i = 0; i < a.objects.size(); ++i) {
        const CDrawObj *x = a.objects[i];
        const CDrawObj *y = b.objects[i];
        EXPECT_EQ(y->document, &b);
        expectSameBase(*x, *y);
        if (auto *r = dynamic_cast<const CDrawRect *>(x)) {
            auto *s = dynamic_cast<const CDrawRect *>(y);
            ASSERT_TRUE(s);
            EXPECT_EQ(r->kind, s->kind);
            EXPECT_EQ(r->roundness, s->roundness);
        } else if (auto *p = dynamic_cast<const CDrawPoly *>(x)) {
            auto *q = dynamic_cast<const CDrawPoly *>(y);
            ASSERT_TRUE(q);
            EXPECT_EQ(p->pointCount, q->pointCount);
            EXPECT_EQ(p->pointCapacity, q->pointCapacity);
            // Only the first pointCount points are compared, so any spare capacity beyond them may
            // hold anything.
            EXPECT_EQ(p->points.mid(0, p->pointCount), q->points.mid(0, q->pointCount));
        } else if (auto *o = dynamic_cast<const CDrawOleObj *>(x)) {
            auto *e = dynamic_cast<const CDrawOleObj *>(y);
            ASSERT_TRUE(e);
            EXPECT_EQ(o->extent, e->extent);
            // Either both objects have an item or neither does. Only then are the item fields
            // compared, and the read item must point back to its object and be listed in b.items.
            ASSERT_EQ(bool(o->item), bool(e->item));
            if (o->item) {
                EXPECT_EQ(e->item->drawObject, e);
                EXPECT_EQ(o->item->itemNumber, e->item->itemNumber);
                EXPECT_EQ(o->item->isPicture(), e->item->isPicture());
                EXPECT_EQ(o->item->pictureBytes(), e->item->pictureBytes());
                EXPECT_TRUE(b.items.contains(e->item.get()));
            }
        }
    }
}

} // namespace

TEST_F(PlanFileTest, GoldenContentsOfAnEmptyPlanAndOfTwoRectangles)
{
    // The empty form ends with the same twelve bytes as the two-rectangle stream below.
    EXPECT_EQ(writeContents(doc, QSize(865, 525), 1252), hex("FFFFFF00 0000 00000000 61030000 0D020000"));

    doc.AddObject(new CDrawRect(PlanRect{}));
    doc.AddObject(new CDrawRect(PlanRect{}));
    ASSERT_EQ(kDefaultRectRecord.size(), 125);
    // The first record is preceded by the class name, the second only by a two-byte tag, so the
    // name "CDrawRect" appears once.
    const QByteArray expected = hex("FFFFFF00 0200 FFFF 0000 0900") + "CDrawRect" + kDefaultRectRecord
                                + hex("0180") + kDefaultRectRecord + hex("00000000 61030000 0D020000");
    const QByteArray written = writeContents(doc, QSize(865, 525), 1252);
    // 12 bytes of lead, 9 of class name, 125 of record, 2 of tag, 125 of record and 12 closing
    // bytes make 285.
    EXPECT_EQ(written.size(), 285);
    // Compared as spaced hex, so a failure shows where the bytes part.
    EXPECT_EQ(written.toHex(' '), expected.toHex(' '));
}

TEST_F(PlanFileTest, GoldenSummaryOfANewDocument)
{
    doc.OnNewDocument();
    const QByteArray expected = hex(
        "FEFF000000000200E0859FF2F94F6810AB9108002B27B3D901000000E0859FF2"
        "F94F6810AB9108002B27B3D930000000750100001300000001000000A0000000"
        "02000000A800000003000000B400000004000000C000000005000000CC000000"
        "06000000D800000007000000E400000008000000F000000009000000FC000000"
        "0A000000080100000B000000140100000D000000200100000C0000002C010000"
        "0E000000380100000F0000004001000010000000480100001200000050010000"
        "0200008060010000000000006801000002000000E40400001E00000001000000"
        "000000001E00000001000000000000001E00000001000000000000001E000000"
        "01000000000000001E00000001000000000000001E0000000100000000000000"
        "1E00000001000000000000001E00000002000000300000004000000000000000"
        "0000000040000000000000000000000040000000000000000000000040000000"
        "0080209BCB82D801030000000100000003000000000000000300000000000000"
        "1E000000070000004C6564726978000003000000000000000100000000000000"
        "0100000000");
    // Guards the literal itself, so a mistyped hex string fails here and not as a byte mismatch.
    ASSERT_EQ(expected.size(), 421);
    EXPECT_EQ(doc.summary->write().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(doc.title(), QStringLiteral("Unnamed"));
}

TEST_F(PlanFileTest, EveryClassAndFieldSurvivesASaveAndAnOpen)
{
    // Sets the shared editor project size that the objects are made and saved under.
    EditorContext::current().g_projectSize = QSize(1000, 700);
    addOneOfEach(doc);
    doc.paperColour = rgb(0x12, 0x34, 0x56);
    // The cast is unchecked, so the assertions on 15 points and a capacity of 20 confirm that
    // addOneOfEach put a polygon third, with spare capacity to carry.
    auto *poly = static_cast<CDrawPoly *>(doc.objects[2]);
    ASSERT_EQ(poly->pointCount, 15);
    ASSERT_EQ(poly->pointCapacity, 20);
    ASSERT_TRUE(doc.OnSaveDocument(path("a.prt")));
    EXPECT_FALSE(doc.IsModified());

    CDrawDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path("a.prt")));
    EXPECT_FALSE(other.IsModified());
    EXPECT_EQ(other.paperColour, doc.paperColour);
    expectSameObjects(doc, other);
    EXPECT_EQ(other.items.size(), 1);
    // The file was saved once, so its summary reads revision "1".
    EXPECT_EQ(other.summary->revisionNumber(), QStringLiteral("1"));

    // Saved again unchanged, the Contents stream is the same bytes.
    ASSERT_TRUE(other.OnSaveDocument(path("b.prt")));
    // Only the Contents stream and the Embedding 1 storage are required to be byte-equal; the
    // summary is not compared.
    const auto first = varnel::CompoundFile::read(path("a.prt"));
    const auto second = varnel::CompoundFile::read(path("b.prt"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first->stream("Contents"), *second->stream("Contents"));
    EXPECT_EQ(*first->storage("Embedding 1"), *second->storage("Embedding 1"));
}

TEST_F(PlanFileTest, StringLengthFormsAndTheUtf16Form)
{
    // A string length with the exact bytes that must come before the characters.
    struct Case {
        int length;
        QByteArray prefix;
    };
    const Case cases[] = {
        {0, hex("00")},
        {254, hex("FE")},
        {255, hex("FF FF00")},
        {65533, hex("FF FDFF")},
        {65534, hex("FF FFFF FEFF0000")},
    };
    // Each length is written as a run of 'a', which must take its prefix plus one byte per
    // character in code page 1252 and read back the same.
    for (const Case &c : cases) {
        const QString text(c.length, u'a');
        PlanArchiveWriter writer(1252);
        writer.writeString(text);
        const QByteArray bytes = writer.bytes();
        EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex()) << c.length;
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);
        PlanArchiveReader reader(bytes, 1252, nullptr);
        EXPECT_EQ(reader.readString(), text) << c.length;
        // atEnd shows that the reader took the whole prefix and the characters, and nothing more.
        EXPECT_TRUE(reader.ok() && reader.in().atEnd()) << c.length;
    }

    // Readers also take UTF-16 strings, with the length in any of its forms.
    for (const QByteArray &bytes : {hex("FF FEFF 03 4100 1F04 4300"), hex("FF FEFF FF 0300 4100 1F04 4300"),
                                    hex("FF FEFF FF FFFF 03000000 4100 1F04 4300")}) {
        PlanArchiveReader reader(bytes, 1252, nullptr);
        EXPECT_EQ(reader.readString(), QStringLiteral(u"A\u041FC"));
        EXPECT_TRUE(reader.ok());
    }
}

TEST_F(PlanFileTest, TextsAreWrittenInTheInterfaceCodePageAndReadInTheStoredOne)
{
    const QString cyrillic = QStringLiteral(u"Пожарная зона 3");
    const QString foreign = QStringLiteral(u"Zürich → 火");

    // The code page is switched before the texts are made and saved, so the save writes under
    // 1251.
    varnel::setAnsiCodePage(1251);
    auto *rect = new CDrawRect(PlanRect{0, 10, 10, 0});
    rect->text = cyrillic;
    rect->font.setFace(QStringLiteral(u"Тахома"));
    doc.AddObject(rect);
    auto *other = new CDrawRect(PlanRect{0, 10, 10, 0});
    other->text = foreign;
    doc.AddObject(other);
    doc.summary->setTitle(QStringLiteral(u"План этажа"));
    doc.summary->setAuthor(foreign);
    ASSERT_TRUE(doc.OnSaveDocument(path("ru.prt")));

    const auto file = varnel::CompoundFile::read(path("ru.prt"));
    ASSERT_TRUE(file);
    const QByteArray contents = *file->stream("Contents");
    // Cyrillic as single bytes of 1251; the text 1251 cannot hold as UTF-16, never as '?'.
    EXPECT_TRUE(contents.contains(QByteArray::fromHex("CFEEE6E0F0EDE0FF")));
    // The text that 1251 cannot hold must appear in UTF-16, checked here by its first two
    // characters.
    EXPECT_TRUE(contents.contains(hex("FF FEFF 0A 5A00 FC00")));
    EXPECT_FALSE(contents.contains("Z?rich"));

    // Read under another interface language, the texts still come out right.
    for (int interfacePage : {1251, 1252, 1250}) {
        varnel::setAnsiCodePage(interfacePage);
        CDrawDoc read;
        ASSERT_TRUE(read.OnOpenDocument(path("ru.prt"))) << interfacePage;
        ASSERT_EQ(read.objects.size(), 2);
        EXPECT_EQ(read.objects[0]->text, cyrillic) << interfacePage;
        EXPECT_EQ(read.objects[1]->text, foreign) << interfacePage;
        EXPECT_EQ(read.summary->title(), QStringLiteral(u"План этажа"));
        EXPECT_EQ(read.summary->author(), foreign);
        if (interfacePage == 1251) {
            EXPECT_EQ(read.objects[0]->font.face(), QStringLiteral(u"Тахома"));
        }

        // Saved under this language, the file records the code page it now holds.
        ASSERT_TRUE(read.OnSaveDocument(path("again.prt")));
        CDrawDoc back;
        varnel::setAnsiCodePage(1252);
        ASSERT_TRUE(back.OnOpenDocument(path("again.prt")));
        ASSERT_EQ(back.objects.size(), 2);
        EXPECT_EQ(back.objects[0]->text, cyrillic) << interfacePage;
        EXPECT_EQ(back.summary->storedCodePage(), interfacePage);
    }
}

TEST_F(PlanFileTest, LongClassTagsReferencesAndCounts)
{
    EditorContext::current().g_projectSize = QSize(1000, 800);
    // 40000 rectangles ahead of the pictures push the class and object numbers used after them
    // past the short tag forms.
    for (int i = 0; i < 40000; ++i)
        doc.AddObject(new CDrawRect(PlanRect{i, i + 1, i + 2, i}));
    for (int i = 0; i < 2; ++i) {
        auto *ole = new CDrawOleObj(PlanRect{0, 0, 0, 0});
        // Each item is made pointing back to the document and its object before the object is
        // added; the picture, 10 or 11 wide, is set after.
        ole->item = std::make_unique<CDrawItem>(&doc, ole);
        doc.AddObject(ole);
        ole->item->setPicture(picture(10 + i, 10));
    }
    const QByteArray contents = writeContents(doc, QSize(1000, 800), 1252);
    // Classes 1 (CDrawRect), 40002 (CDrawOleObj) and 40004 (CDrawItem): the second picture's
    // class tags and the item list's references to 40005 and 40007 take the long forms.
    EXPECT_EQ(contents.count(hex("FF7F 429C0080")), 1);
    EXPECT_EQ(contents.count(hex("FF7F 449C0080")), 1);
    EXPECT_TRUE(contents.contains(hex("02000000 FF7F 459C0000 FF7F 479C0000 E8030000 20030000")));
    // A save hands the same bytes on in pieces; a sink that refuses one gets no more.
    QByteArray pieces;
    int calls = 0;
    // ++calls > 0 is always true, so every piece is accepted and appended. Joined, the pieces must
    // equal the one-shot bytes, and more than one call shows the stream was split.
    ASSERT_TRUE(writeContents(doc, QSize(1000, 800), 1252, itemsToWrite(doc), [&](const char *data, qsizetype size) {
        pieces.append(data, size);
        return ++calls > 0;
    }));
    EXPECT_EQ(pieces, contents);
    EXPECT_GT(calls, 1);
    calls = 0;
    // ++calls == 0 is always false, so the first piece is refused. The write returns false and
    // calls stays at 1, showing that no piece follows a refusal.
    EXPECT_FALSE(writeContents(doc, QSize(1000, 800), 1252, itemsToWrite(doc), [&](const char *, qsizetype) {
        return ++calls == 0;
    }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(doc.OnSaveDocument(path("big.prt")));
    CDrawDoc read;
    ASSERT_TRUE(read.OnOpenDocument(path("big.prt")));
    expectSameObjects(doc, read);
    EXPECT_EQ(read.items.size(), 2);
    // The two items are read back in order with the numbers 1 and 2.
    EXPECT_EQ(read.items[1]->itemNumber, 2u);

    CDrawDoc many;
    // A separate document of 70000 one-point polygons, too many for the two-byte count used for 2
    // objects in the golden stream.
    for (int i = 0; i < 70000; ++i) {
        auto *poly = new CDrawPoly(PlanRect{});
        poly->AddPoint(QPoint(i, -i), nullptr);
        many.AddObject(poly);
    }
    const QByteArray manyContents = writeContents(many, QSize(10, 10), 1252);
    // The six bytes after the four-byte lead hold the count in its long form.
    EXPECT_EQ(manyContents.mid(4, 6).toHex(), hex("FFFF 70110100").toHex());
    ASSERT_TRUE(many.OnSaveDocument(path("many.prt")));
    CDrawDoc readMany;
    ASSERT_TRUE(readMany.OnOpenDocument(path("many.prt")));
    expectSameObjects(many, readMany);
}

TEST_F(PlanFileTest, AnIndependentReaderSeesTheEntriesContentsAndSummary)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // A nonzero result, whether python3 is missing or olefile does not import, skips the test
    // rather than failing it.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import olefile")}) != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    doc.OnNewDocument();
    // Enough objects for a Contents stream of sectors of its own, written as it is made.
    for (int i = 0; i < 200; ++i)
        doc.AddObject(new CDrawRect(PlanRect{i, i, i + 10, i - 10}));
    addOneOfEach(doc);
    doc.summary->setAuthor(QStringLiteral("Fire officer"));
    ASSERT_TRUE(doc.OnSaveDocument(path("ole.prt")));
    // Saved twice, so the script must find revision 2.
    ASSERT_TRUE(doc.OnSaveDocument(path("ole.prt")));
    // The bytes to compare are written again under the current project size and code page 1252.
    const QByteArray contents = writeContents(doc, EditorContext::current().g_projectSize, 1252);

    // The script prints one entry path per line and then key=value lines; the test looks only for
    // whole matching lines.
    const QString script = QStringLiteral(
        "import olefile, sys\n"
        "f = olefile.OleFileIO(sys.argv[1])\n"
        "print('\\n'.join('/'.join(e) for e in f.listdir(streams=True, storages=True)))\n"
        "print('contents=' + f.openstream('Contents').read().hex())\n"
        "m = f.get_metadata()\n"
        "print('revision=' + m.revision_number.decode())\n"
        "print('application=' + m.creating_application.decode())\n"
        "print('author=' + m.author.decode())\n"
        "print('picture=' + str(f.get_size('Embedding 1/Picture')))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path("ole.prt")});
    // Waits at most 30 seconds for the script.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    // On a nonzero exit, the error output is printed with the failure.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Contents")));
    // The summary stream's name begins with the character 5.
    EXPECT_TRUE(lines.contains(QString(QChar(5)) + QStringLiteral("SummaryInformation")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Embedding 1/Picture")));
    // The size check below shows that the Contents stream really outgrew 4096 bytes.
    ASSERT_GT(contents.size(), 4096);
    EXPECT_TRUE(lines.contains(QStringLiteral("contents=") + QString::fromLatin1(contents.toHex())));
    EXPECT_TRUE(lines.contains(QStringLiteral("revision=2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("application=Ledrix")));
    EXPECT_TRUE(lines.contains(QStringLiteral("author=Fire officer")));
    auto *ole = static_cast<CDrawOleObj *>(doc.objects.last());
    // The last object is the OLE object from addOneOfEach, and its Picture stream must be as long
    // as its picture bytes.
    EXPECT_TRUE(lines.contains(QStringLiteral("picture=%1").arg(ole->item->pictureBytes().size())));
}

// The fuzz target's seeds stay readable plans, so fuzzing starts from real files.
TEST_F(PlanFileTest, FuzzSeedsAreValidStreams)
{
    // The corpus folder comes from a build-time macro.
    const QString corpus = QStringLiteral(VARNEL_PLAN_FUZZ_CORPUS);
    for (const char *name : {"empty", "two_rects", "every_class"}) {
        QFile file(corpus + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // The first byte of each seed is dropped, and the rest is read as the Contents stream.
        const QByteArray seed = file.readAll().mid(1);
        CDrawDoc read;
        const ContentsResult result = readContents(seed, read, 1251);
        EXPECT_TRUE(result.ok) << name << " " << result.error.toStdString();
        // The empty and two_rects seeds must write back byte for byte under 1251 with the area
        // they stored. The every_class seed is checked only through its last object's text.
        if (QByteArray(name) != "every_class")
            EXPECT_EQ(writeContents(read, *result.area, 1251), seed) << name;
        else {
            ASSERT_FALSE(read.objects.isEmpty()) << name;
            EXPECT_EQ(read.objects.last()->text, QStringLiteral(u"Пол"));
        }
    }
    for (const auto &[name, count] : {std::pair{"clipboard_two_rects", 2}, std::pair{"clipboard_picture", 1}}) {
        QFile file(corpus + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // Clipboard seeds are read as object lists without a document, under 1252, and must yield
        // the stated count.
        const std::optional<std::vector<std::unique_ptr<CDrawObj>>> list = readObjectList(file.readAll().mid(1), 1252);
        ASSERT_TRUE(list) << name;
        EXPECT_EQ(list->size(), std::size_t(count)) << name;
    }
    QFile summary(corpus + QStringLiteral("/summary"));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    CDocSummary read;
    // The summary seed also loses its first byte before it is read.
    EXPECT_TRUE(read.readStream(summary.readAll().mid(1)));
    EXPECT_EQ(read.appName(), QStringLiteral("Ledrix"));
}

// Read in pieces of any size, the Contents stream gives the plan a whole read gives; a stream
// that ends before its size fails, keeping what was read before.
TEST_F(PlanFileTest, ContentsReadInPiecesAsWhole)
{
    addOneOfEach(doc);
    // 3000 rectangles with texts of 0 to 299 characters, between two full sets of classes, put
    // strings of many lengths across piece boundaries.
    for (int i = 0; i < 3000; ++i) {
        auto *rect = new CDrawRect(PlanRect{i, i, i + 5, i - 5});
        rect->text = QString(i % 300, QChar(u'a' + i % 26));
        doc.AddObject(rect);
    }
    addOneOfEach(doc);
    const QByteArray bytes = writeContents(doc, QSize(865, 525), 1252);
    // More than two read pieces of data, so the way the stream is split matters.
    ASSERT_GT(bytes.size(), 2 * kReadPiece);
    const auto pullFrom = [](const QByteArray &from, qint64 piece) {
        // The pull function keeps its own copy of the bytes and its position. It gives at most
        // piece bytes per call and 0 once the bytes run out.
        return [from, piece, at = qint64(0)](char *into, qint64 max) mutable {
            const qint64 n = std::min({max, piece, qint64(from.size()) - at});
            std::memcpy(into, from.constData() + at, std::size_t(n));
            at += n;
            return n;
        };
    };
    // Piece sizes of 1, 7 and 4096 bytes, and one more than kReadPiece. Every read must write back
    // the same bytes.
    for (const qint64 piece : {qint64(1), qint64(7), qint64(4096), qint64(kReadPiece + 1)}) {
        CDrawDoc read;
        const ContentsResult result = readContents(pullFrom(bytes, piece), bytes.size(), read, 1252);
        ASSERT_TRUE(result.ok) << piece << " " << result.error.toStdString();
        EXPECT_EQ(writeContents(read, *result.area, 1252), bytes) << piece;
    }
    // Each cut gives fewer bytes than the declared full size, so the read runs out early and must
    // fail. Objects read before the end stay in the document, never more than the original count.
    for (const qsizetype cut : {qsizetype(0), qsizetype(3), kReadPiece - 1, kReadPiece, bytes.size() / 2, bytes.size() - 9}) {
        CDrawDoc read;
        const ContentsResult result = readContents(pullFrom(bytes.left(cut), 4096), bytes.size(), read, 1252);
        EXPECT_FALSE(result.ok) << cut;
        EXPECT_LE(read.objects.size(), doc.objects.size()) << cut;
    }
}

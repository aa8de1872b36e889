// Copy, Cut and Paste of draw objects and pictures, Insert new Object, and pictures dragged
// onto the plan, through the view's commands and synthesized drag events.
#include "DialogTestSupport.h"
#include "PlanArchive.h"
#include "PlanClipboard.h"
#include "PlanCommands.h"
#include "PlanTestSupport.h"
#include "ViewTestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// The MIME type under which draw objects travel on the clipboard.
const QString kMime = QString::fromLatin1(kDrawObjectsMime);

// Encodes an image as PNG bytes in memory, for clipboard data offered as "image/png".
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PlanClipboardTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Uses the same code page that the serialization test passes to writeObjectList, so
        // clipboard bytes and directly written bytes can be compared.
        varnel::setAnsiCodePage(1252);
        // Cleared before and after each test, so no test sees another's clipboard.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ViewTest::TearDown();
    }
    // Runs a command through its action, as the menu does; the numbers of the messages shown.
    QStringList command(int id)
    {
        // Enabled states are refreshed first, as the menu would do before showing. A disabled
        // command records a failure, is not run, and reports no boxes.
        view.updateCommandUI();
        QAction *action = view.action(id);
        EXPECT_TRUE(action && action->isEnabled()) << id;
        AnswerBoxes watch;
        if (action && action->isEnabled())
            action->trigger();
        return watch.shown;
    }
    void setClipboard(QMimeData *data) { QGuiApplication::clipboard()->setMimeData(data); }
    QByteArray payload() const
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // Empty when the clipboard has no data or lacks the draw-object format.
        return data ? data->data(kMime) : QByteArray();
    }
    CDrawOleObj *addPicture(QPoint corner, const QImage &image)
    {
        return AddPictureObject(doc, corner, image);
    }
    // Sends a drag event to the viewport, allowing both copy and move. Enter and move record the
    // chosen action, or IgnoreAction when refused. Drop records whether it was accepted and the
    // action the view settled on.
    void drag(QEvent::Type type, QPoint client, const QMimeData &data, Qt::KeyboardModifiers modifiers = {})
    {
        if (type == QEvent::Drop) {
            QDropEvent event(QPointF(client), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(view.viewport(), &event);
            dropAccepted = event.isAccepted();
            dropAction = event.dropAction();
        } else if (type == QEvent::DragEnter) {
            QDragEnterEvent event(client, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(view.viewport(), &event);
            dragAction = event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
        } else {
            QDragMoveEvent event(client, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(view.viewport(), &event);
            dragAction = event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
        }
    }
    bool focusShown() const { return exchange.focusRectangle()->isVisible(); }

    // Built from the base fixture's document and view, which are constructed before this member.
    CPlanExchange exchange{doc, view};
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
    Qt::DropAction dragAction = Qt::IgnoreAction;
};

} // namespace

TEST_F(PlanClipboardTest, CopyAndPasteAddSelectedCopiesAtTheSamePlaces)
{
    view.show();
    // Logical y grows upward, so the second number (top) is above the fourth (bottom). The third
    // object stays unselected and must not be copied.
    CDrawRect *a = add({-100, 50, -20, 10});
    CDrawRect *b = add({30, 80, 90, -40}, ShapeKind::ellipse);
    add({200, 200, 210, 190});
    view.SelectObj(a);
    view.SelectObj(b, true);
    EXPECT_TRUE(command(ID_EDIT_COPY).isEmpty());
    // Cleared so that IsModified afterwards proves that Paste set it.
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(command(ID_EDIT_PASTE).isEmpty());
    ASSERT_EQ(doc.objects.size(), 5);
    EXPECT_TRUE(doc.IsModified());
    // Pasted copies go after the three existing objects, and only they end up selected.
    const QList<CDrawObj *> pasted = doc.objects.mid(3);
    EXPECT_EQ(view.m_selectedObjs, pasted);
    EXPECT_EQ(pasted[0]->position, a->position);
    EXPECT_EQ(pasted[1]->position, b->position);
    EXPECT_EQ(pasted[1]->kind, b->kind);
    EXPECT_EQ(pasted[0]->document, &doc);
}

TEST_F(PlanClipboardTest, ThePayloadIsTheObjectListOfThePlanFile)
{
    view.SelectObj(add({}));
    view.SelectObj(add({}), true);
    command(ID_EDIT_COPY);
    // Compared as spaced hex text, so a mismatch prints readable bytes.
    EXPECT_EQ(payload().toHex(' '),
              (hex("0200 FFFF 0000 0900") + "CDrawRect" + kDefaultRectRecord + hex("0180") + kDefaultRectRecord).toHex(' '));
}

TEST_F(PlanClipboardTest, CutRemovesTheSelectionAndPasteBringsItBack)
{
    CDrawRect *keep = add({0, 10, 10, 0});
    CDrawRect *cut = add({20, 30, 40, 10});
    view.SelectObj(cut);
    EXPECT_TRUE(command(ID_EDIT_CUT).isEmpty());
    // Cut takes the object out of the document and clears the selection.
    EXPECT_EQ(doc.objects, QList<CDrawObj *>{keep});
    EXPECT_TRUE(view.m_selectedObjs.isEmpty());
    EXPECT_TRUE(command(ID_EDIT_PASTE).isEmpty());
    ASSERT_EQ(doc.objects.size(), 2);
    EXPECT_EQ(doc.objects[1]->position, (PlanRect{20, 30, 40, 10}));
}

TEST_F(PlanClipboardTest, APictureItemTravelsWithItsPictureUnderANumberOfItsOwn)
{
    const QImage image = picture(30, 20, Qt::green);
    CDrawOleObj *original = addPicture({-40, 60}, image);
    ASSERT_TRUE(original);
    view.SelectObj(original);
    command(ID_EDIT_COPY);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // The clipboard also offers the item's picture as PNG, so other programs can paste it.
    EXPECT_EQ(data->data(QStringLiteral("image/png")), original->item->pictureBytes());
    command(ID_EDIT_PASTE);
    ASSERT_EQ(doc.objects.size(), 2);
    auto *copy = dynamic_cast<CDrawOleObj *>(doc.objects[1]);
    ASSERT_TRUE(copy && copy->item);
    EXPECT_EQ(copy->position, original->position);
    EXPECT_EQ(copy->item->pictureBytes(), original->item->pictureBytes());
    EXPECT_EQ(copy->item->document, &doc);
    // The pasted item belongs to this document but gets a new item number, and the document then
    // holds two items.
    EXPECT_NE(copy->item->itemNumber, original->item->itemNumber);
    EXPECT_EQ(doc.items.size(), 2);

    // Another program's object cannot travel without its storage: it is left out.
    varnel::CompoundStorage foreign;
    foreign.name = QStringLiteral("Embedding 9");
    foreign.streams.push_back({QStringLiteral("\x01Ole"), QByteArray(20, '\1')});
    // Builds by hand an item whose storage comes from another program and holds no picture of this
    // plan.
    auto *placeholder = new CDrawOleObj(PlanRect{0, 10, 10, 0});
    placeholder->item = std::make_unique<CDrawItem>(&doc, placeholder);
    placeholder->item->loadStorage(&foreign);
    doc.AddObject(placeholder);
    CDrawRect *rect = add({0, 5, 5, 0});
    // Writing the list with the foreign item gives the same bytes as writing the rectangle alone:
    // the item is dropped without trace.
    EXPECT_EQ(writeObjectList({placeholder, rect}, 1252), writeObjectList({rect}, 1252));
}

TEST_F(PlanClipboardTest, APlainPicturePastesAsAPictureItemAtTheTopLeft)
{
    struct Case {
        const char *name;
        std::function<QMimeData *()> data;
    } cases[] = {
        {"image data", [] {
             auto *d = new QMimeData;
             d->setImageData(picture(48, 24));
             return d;
         }},
        {"PNG bytes", [] {
             auto *d = new QMimeData;
             d->setData(QStringLiteral("image/png"), png(picture(48, 24)));
             return d;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setClipboard(c.data());
        EXPECT_TRUE(command(ID_EDIT_PASTE).isEmpty());
        ASSERT_EQ(doc.objects.size(), 1);
        auto *ole = dynamic_cast<CDrawOleObj *>(doc.objects.first());
        ASSERT_TRUE(ole && ole->item && ole->item->isPicture());
        const PlanRect insert = view.InsertPosition();
        // A 48×24 picture becomes 50 wide and 25 high in logical units, with its top-left at the
        // insert position. Insert New Object scales 96×48 to 100×50 in the same ratio.
        EXPECT_EQ(ole->position, (PlanRect{insert.left, insert.top, insert.left + 50, insert.top - 25}));
        EXPECT_EQ(view.m_selectedObjs, QList<CDrawObj *>{ole});
        view.SelectObj(ole);
        // Deletes the pasted picture, so the next case again starts from an empty document.
        command(ID_EDIT_CLEAR);
    }
}

TEST_F(PlanClipboardTest, MalformedClipboardDataAddsNothing)
{
    view.SelectObj(add({0, 10, 10, 0}));
    view.SelectObj(addPicture({20, 20}, picture(4, 4)), true);
    command(ID_EDIT_COPY);
    const QByteArray good = payload();
    ASSERT_FALSE(good.isEmpty());
    QByteArray badPicture = good;
    // Finds the PNG header chunk inside the copied picture's bytes.
    const qsizetype at = badPicture.indexOf("IHDR");
    ASSERT_GT(at, 0);
    badPicture[at + 6] = '\x7F';   // a width beyond any picture's
    QByteArray hugeCount = good;
    // Only the leading byte changes; that is the case named "a count beyond the objects".
    hugeCount[0] = '\xFE';
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray(40, '\xAB')},
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 3)},
        {"a byte too many", good + '\0'},
        {"a count beyond the objects", hugeCount},
        {"a picture that does not read", badPicture},
        {"an item in the object list", hex("0100 FFFF 0000 0900") + "CDrawItem" + hex("00010000 01000000 01000000 0000 01000000 00000000")},
    };
    const qsizetype objects = doc.objects.size();
    const qsizetype items = doc.items.size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *data = new QMimeData;
        data->setData(kMime, c.bytes);
        // Image data is offered too, yet each case must fail with box 102 and add nothing: a bad
        // object payload is not replaced by the picture.
        data->setImageData(picture(4, 4));
        setClipboard(data);
        EXPECT_EQ(command(ID_EDIT_PASTE), QStringList{QStringLiteral("102")});
        EXPECT_EQ(doc.objects.size(), objects);
        EXPECT_EQ(doc.items.size(), items);
    }
    // Neither objects nor a picture: Paste is disabled; a picture that does not read fails.
    auto *text = new QMimeData;
    text->setText(QStringLiteral("hello"));
    setClipboard(text);
    view.updateCommandUI();
    // Plain text offers neither format, so Paste is disabled rather than failing.
    EXPECT_FALSE(view.action(ID_EDIT_PASTE)->isEnabled());
    auto *broken = new QMimeData;
    broken->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n broken"));
    setClipboard(broken);
    EXPECT_EQ(command(ID_EDIT_PASTE), QStringList{QStringLiteral("102")});
    EXPECT_EQ(doc.objects.size(), objects);
}

TEST_F(PlanClipboardTest, InsertNewObjectTakesAPictureFile)
{
    QTemporaryDir files;
    const QString good = files.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture(96, 48).save(good));
    const QString bad = files.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n not really");
    f.close();
    // The hook takes the place of the file dialog. A PNG signature followed by junk fails with box
    // 102 and adds nothing.
    exchange.askPictureFile = [&] { return bad; };
    EXPECT_EQ(command(ID_OLE_INSERT_NEW), QStringList{QStringLiteral("102")});
    EXPECT_TRUE(doc.objects.isEmpty());
    exchange.askPictureFile = [&] { return good; };
    EXPECT_TRUE(command(ID_OLE_INSERT_NEW).isEmpty());
    ASSERT_EQ(doc.objects.size(), 1);
    const PlanRect insert = view.InsertPosition();
    EXPECT_EQ(doc.objects.first()->position, (PlanRect{insert.left, insert.top, insert.left + 100, insert.top - 50}));
}

TEST_F(PlanClipboardTest, DraggedPicturesShowARectangleAndDropWithTheirCornerAtTheCursor)
{
    view.show();
    QMimeData data;
    data.setImageData(picture(48, 24));

    // Ctrl and Shift together: no rectangle and no drop.
    drag(QEvent::DragEnter, {100, 50}, data, Qt::ControlModifier | Qt::ShiftModifier);
    drag(QEvent::DragMove, {110, 60}, data, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(focusShown());
    EXPECT_EQ(dragAction, Qt::IgnoreAction);
    drag(QEvent::Drop, {110, 60}, data, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(dropAccepted);
    EXPECT_TRUE(doc.objects.isEmpty());

    // Ctrl copies, no key moves; a rectangle wholly outside the area shows nothing.
    drag(QEvent::DragEnter, {100, 50}, data, Qt::ControlModifier);
    EXPECT_TRUE(focusShown());
    EXPECT_EQ(dragAction, Qt::CopyAction);
    // The focus rectangle has the picture's pixel size with its corner at the cursor. The dropped
    // object later measures 50×25 in client units.
    EXPECT_EQ(exchange.focusRectangle()->geometry(), QRect(100, 50, 48, 24));
    // Five pixels past the right edge puts the whole rectangle outside the area. Five pixels
    // inside still shows part of it.
    drag(QEvent::DragMove, {kArea.width() + 5, 50}, data);
    EXPECT_FALSE(focusShown());
    EXPECT_EQ(dragAction, Qt::IgnoreAction);
    drag(QEvent::DragMove, {kArea.width() - 5, 50}, data);
    EXPECT_TRUE(focusShown());
    EXPECT_EQ(dragAction, Qt::MoveAction);
    QEvent leave(QEvent::DragLeave);
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_FALSE(focusShown());

    drag(QEvent::DragEnter, {100, 50}, data);
    // Dropping at a point different from the enter point places the object's corner at the drop
    // point.
    drag(QEvent::Drop, {120, 70}, data);
    EXPECT_TRUE(dropAccepted);
    EXPECT_FALSE(focusShown());
    ASSERT_EQ(doc.objects.size(), 1);
    const PlanRect client = view.LogicalToClient(doc.objects.first()->position);
    EXPECT_EQ(QPoint(client.left, client.top), QPoint(120, 70));
    EXPECT_EQ(QSize(client.right - client.left, client.bottom - client.top), QSize(50, 25));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.m_selectedObjs, doc.objects);
}

TEST_F(PlanClipboardTest, ADroppedPictureFileIsCopiedNeverMoved)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture(10, 10).save(path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    drag(QEvent::DragEnter, {10, 10}, data);
    // A dragged file is offered as a move, but the drop reports a copy and the source file remains
    // on disk.
    EXPECT_EQ(dragAction, Qt::MoveAction);
    drag(QEvent::Drop, {10, 10}, data);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(dropAction, Qt::CopyAction);
    EXPECT_EQ(doc.objects.size(), 1);
    EXPECT_TRUE(QFile::exists(path));

    // A file that is no picture is refused at once.
    QMimeData text;
    // This file is never created. The drag is refused already at enter.
    text.setUrls({QUrl::fromLocalFile(files.filePath(QStringLiteral("notes.txt")))});
    drag(QEvent::DragEnter, {10, 10}, text);
    EXPECT_EQ(dragAction, Qt::IgnoreAction);
}

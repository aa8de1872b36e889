// The plan view: its mapping, grid, mouse routing, selection, commands and printing.
#include "ViewTestSupport.h"

#include "PlanCommands.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSet>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// A tool that records what the view passes it.
class RecordingTool : public CPlanTool {
public:
    // Takes the rectangle tool's id, which is the only id the fixture's toolFor hook answers with
    // this tool.
    RecordingTool() : CPlanTool(ToolRectangle) {}
    // One entry per call: the event kind and the x of the point passed, so a test can tell which
    // handler ran and where without comparing whole points.
    QStringList calls;
    void ButtonDown(CDrawView *, unsigned, QPoint p) override { calls << QStringLiteral("down %1").arg(p.x()); }
    void DoubleClick(CDrawView *, unsigned, QPoint p) override { calls << QStringLiteral("double %1").arg(p.x()); }
    void ButtonUp(CDrawView *, unsigned, QPoint p) override { calls << QStringLiteral("up %1").arg(p.x()); }
    void MouseMove(CDrawView *, unsigned, QPoint p) override { calls << QStringLiteral("move %1").arg(p.x()); }
};

// Each test gets ViewTest's view and document; this fixture sends the view's tool lookup and
// device placement into local recorders, so mouse routing can be checked without real drawing.
class PlanViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Any other tool id yields nullptr, so once the current tool is no longer ToolRectangle
        // nothing reaches `tool`.
        view.hooks.toolFor = [this](int id) -> CPlanTool * { return id == ToolRectangle ? &tool : nullptr; };
        // Records each point the view asks to place a device at; the inactive-view test expects
        // the pressed client point here unchanged.
        view.hooks.placeDevice = [this](QPoint p) { placed << p; };
        // The current tool lives in the shared EditorContext, so it is reset here for every test;
        // tests that change it rely on this reset at the next SetUp.
        EditorContext::current().s_currentTool = ToolRectangle;
    }
    RecordingTool tool;
    QList<QPoint> placed;
};

// The pixels the grid leaves black, away from its axes and border.
QSet<QPair<int, int>> gridDots(CDrawView &view, QSize area, bool grid)
{
    // Draws the whole area into an image of its own size and collects its dark pixels, so a test
    // can compare them with the dots the grid should leave.
    QImage image(area, QImage::Format_RGB32);
    QPainter painter(&image);
    // The grid flag is set on the view before OnDraw, so the same call yields either the grid
    // picture or the plain one.
    view.m_showGrid = grid;
    view.OnDraw(painter, QRect(QPoint(0, 0), area));
    painter.end();
    // The client point of logical (0, 0): its row and column are skipped below, so the axes drawn
    // through it never count as dots.
    const QPoint origin = view.LogicalToClient(QPoint(0, 0));
    QSet<QPair<int, int>> dots;
    // Starting at 1 and stopping before size - 1 drops the outermost rows and columns, where the
    // area's border lies; gray below 128 then counts as a dot.
    for (int y = 1; y < area.height() - 1; ++y) {
        for (int x = 1; x < area.width() - 1; ++x) {
            if (x != origin.x() && y != origin.y() && qGray(image.pixel(x, y)) < 128)
                dots.insert({x, y});
        }
    }
    return dots;
}

// Extracts a PDF's text with pdftotext, writing to standard output ("-"); pdftotext ends each page
// with a form feed, which the print test counts. If the program is missing or runs past 30
// seconds, the result is empty or partial.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// For kArea the bounds run from -432 to 433 and from -262 to 263; client (0, 0) is logical (-432,
// 262), and 10 pixels further down the client is logical y 252.
TEST_F(PlanViewTest, MappingPutsTheAreaTopLeftAtTheClientTopLeft)
{
    const CDrawView::AreaBounds b = CDrawView::areaBounds(kArea);
    EXPECT_EQ(b.xmin, -432);
    EXPECT_EQ(b.xmax, 433);
    EXPECT_EQ(b.ymin, -262);
    EXPECT_EQ(b.ymax, 263);
    EXPECT_EQ(view.ClientToLogical(QPoint(0, 0)), QPoint(-432, 262));
    EXPECT_EQ(view.ClientToLogical(QPoint(0, 10)), QPoint(-432, 252)); // y grows upwards
    // Round trips through both mappings, from the client origin, the area's corners and a point
    // inside, must give back the same logical point.
    for (const QPoint p : {QPoint(0, 0), QPoint(-432, 262), QPoint(433, -263), QPoint(17, -5)})
        EXPECT_EQ(view.ClientToLogical(view.LogicalToClient(p)), p);
    // The insert position is an empty rectangle at the logical point of the client top-left.
    EXPECT_EQ(view.InsertPosition(), (PlanRect{-432, 262, -432, 262}));

    // Scrolled: the scroll position shifts the client, never the logical area.
    view.resize(300, 200);
    view.show();
    // SetAreaSize after the resize and show gives the scroll bars a range against the 300 x 200
    // viewport; without a range setValue would stay at 0 and no shift would show.
    view.SetAreaSize(kArea);
    view.horizontalScrollBar()->setValue(100);
    view.verticalScrollBar()->setValue(50);
    // Scrolled by (100, 50), client (0, 0) is logical (-432 + 100, 262 - 50) = (-332, 212), and
    // the area's top-left corner lies at client (-100, -50).
    EXPECT_EQ(view.ClientToLogical(QPoint(0, 0)), QPoint(-332, 212));
    EXPECT_EQ(view.LogicalToClient(QPoint(-432, 262)), QPoint(-100, -50));
}

TEST_F(PlanViewTest, GridDotsLieOnMultiplesOf30InsideTheArea)
{
    // kArea, an even square and an odd size, so both parities of width and height are checked
    // against areaBounds.
    for (const QSize area : {kArea, QSize(600, 600), QSize(601, 331)}) {
        // Set before the expected dots are worked out and before gridDots draws, so both use this
        // area.
        EditorContext::current().g_projectSize = area;
        const CDrawView::AreaBounds b = CDrawView::areaBounds(area);
        QSet<QPair<int, int>> expected;
        // Logical multiples of 30 from -9000 to 9000 cover each of these areas; only points
        // strictly inside the bounds and off both axes are kept, and of those only the ones
        // landing strictly inside the border pixels that gridDots skips.
        for (int y = -30 * 300; y <= 30 * 300; y += 30) {
            for (int x = -30 * 300; x <= 30 * 300; x += 30) {
                if (x > b.xmin && x < b.xmax && y > b.ymin && y < b.ymax && x != 0 && y != 0) {
                    const QPoint c = view.LogicalToClient(QPoint(x, y));
                    if (c.x() > 0 && c.y() > 0 && c.x() < area.width() - 1 && c.y() < area.height() - 1)
                        expected.insert({c.x(), c.y()});
                }
            }
        }
        EXPECT_EQ(gridDots(view, area, true), expected) << area.width() << "x" << area.height();
        // With the grid off nothing dark remains inside the border and off the axes.
        EXPECT_TRUE(gridDots(view, area, false).isEmpty());
    }
}

TEST_F(PlanViewTest, MouseReachesTheToolOnlyInsideTheArea)
{
    const int w = kArea.width();
    const int h = kArea.height();
    struct Case {
        const char *what;
        QEvent::Type type;
        QPoint at;
        Qt::MouseButtons held;
        bool active;
        QSize area;
        const char *call;   // nullptr: nothing reaches the tool
    };
    // With kArea's width w = 865: a press at x = w - 1 = 864 reaches the tool and one at x = w
    // does not; a move passes up to x = w and y = h and is refused only at w + 1; double-clicks
    // follow presses; a release reaches the tool even 20 pixels outside; an inactive view or a 0 x
    // 0 area passes nothing.
    const Case cases[] = {
        {"press inside", QEvent::MouseButtonPress, {w - 1, 10}, Qt::LeftButton, true, kArea, "down 864"},
        {"press at x = W", QEvent::MouseButtonPress, {w, 10}, Qt::LeftButton, true, kArea, nullptr},
        {"press at y = H", QEvent::MouseButtonPress, {10, h}, Qt::LeftButton, true, kArea, nullptr},
        {"move at x = W", QEvent::MouseMove, {w, 10}, Qt::NoButton, true, kArea, "move 865"},
        {"move at y = H", QEvent::MouseMove, {10, h}, Qt::NoButton, true, kArea, "move 10"},
        {"move beyond", QEvent::MouseMove, {w + 1, 10}, Qt::NoButton, true, kArea, nullptr},
        {"double-click at x = W", QEvent::MouseButtonDblClick, {w, 10}, Qt::LeftButton, true, kArea, nullptr},
        {"double-click inside", QEvent::MouseButtonDblClick, {5, 10}, Qt::LeftButton, true, kArea, "double 5"},
        {"release outside", QEvent::MouseButtonRelease, {w + 20, 10}, Qt::NoButton, true, kArea, "up 885"},
        {"inactive press", QEvent::MouseButtonPress, {5, 10}, Qt::LeftButton, false, kArea, nullptr},
        {"inactive move", QEvent::MouseMove, {5, 10}, Qt::NoButton, false, kArea, nullptr},
        {"inactive release", QEvent::MouseButtonRelease, {5, 10}, Qt::NoButton, false, kArea, nullptr},
        {"no project: press", QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, true, {0, 0}, nullptr},
        {"no project: move", QEvent::MouseMove, {0, 0}, Qt::NoButton, true, {0, 0}, nullptr},
        {"no project: double-click", QEvent::MouseButtonDblClick, {0, 0}, Qt::LeftButton, true, {0, 0}, nullptr},
    };
    for (const Case &c : cases) {
        tool.calls.clear();
        // Activation and area are set for every case, since earlier cases change both.
        view.OnActivateView(c.active);
        EditorContext::current().g_projectSize = c.area;
        mouse(view, c.type, c.at, c.held);
        // A null `call` expects an empty list, so for each event exactly one call or none reaches
        // the tool.
        EXPECT_EQ(tool.calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList()) << c.what;
    }
    // The right button reaches no tool.
    EditorContext::current().g_projectSize = kArea;
    view.OnActivateView(true);
    tool.calls.clear();
    // A right-button press inside the area of an active view, with the rectangle tool current.
    mouse(view, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(tool.calls.isEmpty());
}

TEST_F(PlanViewTest, InactiveViewPlacesDevicesButDoesNotDraw)
{
    // An inactive view still places devices: with the place-symbol tool a press inside hands its
    // client point to placeDevice, a press at x = kArea.width() lies outside and places nothing,
    // and the cursor stays the arrow.
    view.OnActivateView(false);
    EditorContext::current().s_currentTool = ToolPlaceSymbol;
    mouse(view, QEvent::MouseButtonPress, {40, 50}, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonPress, {kArea.width(), 50}, Qt::LeftButton);
    EXPECT_EQ(placed, QList<QPoint>{QPoint(40, 50)});
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);

    // With a drawing tool, the inactive view passes the press neither to the tool nor to
    // placeDevice.
    EditorContext::current().s_currentTool = ToolRectangle;
    mouse(view, QEvent::MouseButtonPress, {40, 50}, Qt::LeftButton);
    EXPECT_TRUE(tool.calls.isEmpty());
    EXPECT_EQ(placed.size(), 1);
    // Without a project nothing is placed either.
    EditorContext::current().s_currentTool = ToolPlaceSymbol;
    EditorContext::current().g_projectSize = QSize(0, 0);
    mouse(view, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
    EXPECT_EQ(placed.size(), 1);
}

TEST_F(PlanViewTest, InvalidateObjWidensSelectedObjectsOfTheActiveView)
{
    CDrawRect *object = add({-432, 262, -332, 212}); // client (0, 0) to (100, 50)
    struct Case {
        bool active;
        bool selected;
        QRect expected;
    };
    // Unselected, or in an inactive view, the redraw rectangle is the object's client rectangle
    // widened by one pixel at its top-left; selected in the active view it grows further, to (-5,
    // -6) through (105, 54).
    const Case cases[] = {
        {false, false, QRect(QPoint(-1, -1), QPoint(100, 50))},
        {false, true, QRect(QPoint(-1, -1), QPoint(100, 50))},
        {true, false, QRect(QPoint(-1, -1), QPoint(100, 50))},
        {true, true, QRect(QPoint(-5, -6), QPoint(105, 54))},
    };
    for (const Case &c : cases) {
        view.OnActivateView(c.active);
        view.SelectObj(c.selected ? object : nullptr);
        EXPECT_EQ(view.invalidRect(object), c.expected) << c.active << c.selected;
    }
}

TEST_F(PlanViewTest, SelectionKeepsItsOrderAndDeleteRemovesIt)
{
    CDrawRect *a = add({0, 10, 10, 0});
    CDrawRect *b = add({20, 10, 30, 0});
    CDrawRect *c = add({40, 10, 50, 0});
    // A second view holding b in its own selection shows whether a delete in this view reaches
    // other views.
    FakeView other;
    doc.AddView(&other);
    other.selection = {b};

    // SelectObj without the second argument replaces the selection, and with true appends to it,
    // keeping the order of selecting: c, then a.
    view.SelectObj(c);
    view.SelectObj(a, true);
    view.SelectObj(a, true); // already selected: no second entry
    EXPECT_EQ(view.m_selectedObjs, (QList<CDrawObj *>{c, a}));
    // SelectObj(b) alone replaces both earlier entries.
    view.SelectObj(b);
    EXPECT_EQ(view.m_selectedObjs, QList<CDrawObj *>{b});
    view.DeselectObj(b);
    EXPECT_TRUE(view.m_selectedObjs.isEmpty());

    // A band from client (440, 250) to (465, 270), logical x 8 to 33, meets a and b.
    view.SelectInRect(PlanRect{440, 250, 465, 270});
    // Logical x 8 to 33 takes a (0 to 10) and b (20 to 30) but not c (40 to 50).
    EXPECT_EQ(view.m_selectedObjs, (QList<CDrawObj *>{a, b}));

    // Select All selects every object in document order and reports the command handled.
    EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(view.m_selectedObjs, (QList<CDrawObj *>{a, b, c}));

    view.SelectObj(a);
    view.SelectObj(b, true);
    // The flag is cleared first, so the check below shows that the delete itself set it.
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_CLEAR));
    EXPECT_EQ(doc.objects, QList<CDrawObj *>{c});
    EXPECT_TRUE(view.m_selectedObjs.isEmpty());
    EXPECT_TRUE(doc.IsModified());
    // The other view was told first and dropped b from its own selection.
    ASSERT_FALSE(other.updates.isEmpty());
    EXPECT_EQ(other.updates.first().hint, int(HintDelete));
    EXPECT_TRUE(other.selection.isEmpty());
    doc.RemoveView(&other);

    view.ClearPlanDrawing();
    EXPECT_TRUE(doc.objects.isEmpty());
}

TEST_F(PlanViewTest, DuplicateSelectionCopiesIntoTheDocument)
{
    CDrawRect *a = add({0, 10, 10, 0});
    view.SelectObj(a);
    // Duplicate appends a copy at the end of the document with the same position and leaves the
    // selection on the original.
    view.DuplicateSelection();
    ASSERT_EQ(doc.objects.size(), 2);
    EXPECT_EQ(doc.objects.last()->position, a->position);
    EXPECT_EQ(view.m_selectedObjs, QList<CDrawObj *>{a});
}

TEST_F(PlanViewTest, ReorderingChangesTheDrawingOrderAndMarksThePlan)
{
    struct Case {
        int command;
        int selected;        // index of the object selected
        const char *order;   // the order after, by name
        bool modified;
    };
    // Index 0 is drawn first, so the front is the end of the list: a to the front gives bcda, c to
    // the back gives cabd, b forward swaps with c, c back swaps with b. Moving an object already
    // at the end it heads for leaves the order and the modified flag as they were.
    const Case cases[] = {
        {ID_OBJECT_MOVETOFRONT, 0, "bcda", true},   {ID_OBJECT_MOVETOFRONT, 3, "abcd", false},
        {ID_OBJECT_MOVETOBACK, 2, "cabd", true},    {ID_OBJECT_MOVETOBACK, 0, "abcd", false},
        {ID_OBJECT_MOVEFORWARD, 1, "acbd", true},   {ID_OBJECT_MOVEFORWARD, 3, "abcd", false},
        {ID_OBJECT_MOVEBACK, 2, "acbd", true},      {ID_OBJECT_MOVEBACK, 0, "abcd", false},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty document and four fresh objects, so earlier reorders do
        // not carry over.
        view.ClearPlanDrawing();
        QHash<CDrawObj *, char> names;
        for (char n : {'a', 'b', 'c', 'd'})
            names.insert(add({n * 10, 10, n * 10 + 5, 0}), n);
        view.SelectObj(doc.objects.at(c.selected));
        doc.SetModifiedFlag(false);
        // Enabled states are refreshed from the selection before the check; the action is enabled
        // even where it will change nothing.
        view.updateCommandUI();
        EXPECT_TRUE(view.action(c.command)->isEnabled());
        view.action(c.command)->trigger();
        // Reads the document's order as a string of letters to compare with the case.
        QByteArray order;
        for (CDrawObj *o : std::as_const(doc.objects))
            order += names.value(o);
        EXPECT_EQ(order, QByteArray(c.order)) << c.command << " " << c.selected;
        EXPECT_EQ(doc.IsModified(), c.modified) << c.command << " " << c.selected;
    }
}

TEST_F(PlanViewTest, UpdateRulesFollowProjectSelectionAndTool)
{
    // Each command listed here is enabled only with a project open; a is selected alone, which the
    // reordering commands also need.
    const QList<int> needProject = {ID_DRAW_SELECT, ID_DRAW_LINE, ID_DRAW_RECT, ID_DRAW_ROUNDRECT, ID_DRAW_ELLIPSE,
                                    ID_DRAW_POLYGON, ID_DRAW_TEXT, ID_DRAW_OBJECTS, ID_SAVE_PROJECT,
                                    ID_CLOSE_PROJECT, ID_DELETE_PROJECT, ID_VIEW_TREE, ID_LIBRARY_OBJECTS};
    const QList<int> reorder = {ID_OBJECT_MOVETOFRONT, ID_OBJECT_MOVETOBACK, ID_OBJECT_MOVEFORWARD,
                                ID_OBJECT_MOVEBACK};
    CDrawRect *a = add({0, 10, 10, 0});
    add({20, 10, 30, 0});
    view.SelectObj(a);
    for (bool open : {false, true}) {
        project.setProjectOpen(open);
        view.updateCommandUI();
        for (int id : needProject + reorder)
            EXPECT_EQ(view.action(id)->isEnabled(), open) << id;
        for (int id : {ID_GO_UP, ID_GO_HOME}) // no plan set: never
            EXPECT_FALSE(view.action(id)->isEnabled()) << id;
        // These stay enabled with or without a project.
        for (int id : {ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_SETTINGS, ID_FILE_PRINT, ID_REFRESH, ID_OBJECT_FONT})
            EXPECT_TRUE(view.action(id)->isEnabled()) << id;
    }
    // Properties wants one object and the select tool; the reordering commands one object.
    EditorContext::current().s_currentTool = ToolSelect;
    view.updateCommandUI();
    EXPECT_TRUE(view.action(ID_EDIT_PROPERTIES)->isEnabled());
    EditorContext::current().s_currentTool = ToolLine;
    view.updateCommandUI();
    EXPECT_FALSE(view.action(ID_EDIT_PROPERTIES)->isEnabled());
    // After Select All two objects are selected, so the reordering commands are off while Clear
    // stays on.
    view.OnCmdMsg(ID_EDIT_SELECT_ALL);
    for (int id : reorder)
        EXPECT_FALSE(view.action(id)->isEnabled()) << id;
    EXPECT_TRUE(view.action(ID_EDIT_CLEAR)->isEnabled());
    // With the document empty, Clear and Select All have nothing to act on and are disabled.
    view.ClearPlanDrawing();
    view.updateCommandUI();
    EXPECT_FALSE(view.action(ID_EDIT_CLEAR)->isEnabled());
    EXPECT_FALSE(view.action(ID_EDIT_SELECT_ALL)->isEnabled());
}

TEST_F(PlanViewTest, MarksFollowTheToolAndTheGrid)
{
    const QList<int> tools = {ID_DRAW_SELECT, ID_DRAW_LINE, ID_DRAW_RECT, ID_DRAW_ROUNDRECT,
                              ID_DRAW_ELLIPSE, ID_DRAW_POLYGON};
    // Triggering a drawing tool's command checks it and unchecks the five others.
    for (int chosen : tools) {
        view.action(chosen)->trigger();
        for (int id : tools)
            EXPECT_EQ(view.action(id)->isChecked(), id == chosen) << chosen << " " << id;
    }
    // The place-symbol tool has no entry in that list; it checks Draw Objects instead, and the
    // polygon mark left by the loop goes.
    EditorContext::current().s_currentTool = ToolPlaceSymbol;
    view.updateCommandUI();
    EXPECT_TRUE(view.action(ID_DRAW_OBJECTS)->isChecked());
    EXPECT_FALSE(view.action(ID_DRAW_POLYGON)->isChecked());

    // The grid starts hidden; each trigger flips both m_showGrid and the mark.
    EXPECT_FALSE(view.action(ID_VIEW_GRID)->isChecked());
    view.action(ID_VIEW_GRID)->trigger();
    EXPECT_TRUE(view.m_showGrid);
    EXPECT_TRUE(view.action(ID_VIEW_GRID)->isChecked());
    view.action(ID_VIEW_GRID)->trigger();
    EXPECT_FALSE(view.action(ID_VIEW_GRID)->isChecked());

    // Esc ends the tool.
    view.action(ID_DRAW_ELLIPSE)->trigger();
    view.action(ID_CANCEL_EDIT)->trigger();
    EXPECT_EQ(EditorContext::current().s_currentTool, ToolSelect);
    EXPECT_TRUE(view.action(ID_DRAW_SELECT)->isChecked());
}

TEST_F(PlanViewTest, CommandsOfOtherPartsRunTheirHooks)
{
    QList<int> ran;
    // Each hook appends its id when run.
    for (int id : {ID_NEW_PROJECT, ID_GO_HOME, ID_EDIT_PASTE, ID_FILE_EXPORT_GRAPHIC})
        view.hooks.commands.insert(id, [&ran, id] { ran << id; });
    // ID_OPEN_PROJECT has no hook here yet is still reported handled, without touching `ran`; an
    // id nothing handles returns false.
    for (int id : {ID_NEW_PROJECT, ID_GO_HOME, ID_EDIT_PASTE, ID_FILE_EXPORT_GRAPHIC, ID_OPEN_PROJECT})
        EXPECT_TRUE(view.OnCmdMsg(id)) << id;
    EXPECT_EQ(ran, (QList<int>{ID_NEW_PROJECT, ID_GO_HOME, ID_EDIT_PASTE, ID_FILE_EXPORT_GRAPHIC}));
    EXPECT_FALSE(view.OnCmdMsg(12345));
}

TEST_F(PlanViewTest, PrintsOnePageAtRealSizeWithoutGrid)
{
    QTemporaryDir dir;
    // The text object takes its words from PendingText when added, so it is set only for that add
    // and cleared after.
    EditorContext::current().PendingText = QStringLiteral("Fire exit north");
    add({-400, 250, 0, 200}, ShapeKind::text);
    EditorContext::current().PendingText.clear();
    // Grid on and an object selected, so the printout shows whether either reaches the page.
    view.m_showGrid = true;
    view.SelectObj(doc.objects.first());

    // Preview and print each write their own PDF; only a real print (preview false) fills the
    // summary's last-printed entry.
    for (bool preview : {true, false}) {
        const QString pdf = dir.filePath(preview ? QStringLiteral("preview.pdf") : QStringLiteral("print.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(view.OnPrint(printer, preview));
        EXPECT_EQ(doc.summary->lastPrinted().isEmpty(), preview) << preview;
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("Fire exit north"))) << text.toStdString();
        // One form feed from pdftotext means one page.
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
    }

    // Without objects the page is blank: no grid, no handles.
    view.ClearPlanDrawing();
    const QString pdf = dir.filePath(QStringLiteral("blank.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(view.OnPrint(printer, true));
    // Renders the blank PDF at 50 dpi in grayscale to a single file, which pdftoppm names
    // blank.pgm after the given prefix.
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                                             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("blank"))});
    ASSERT_TRUE(raster.waitForFinished(30000));
    QImage page(dir.filePath(QStringLiteral("blank.pgm")));
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 200;
    EXPECT_EQ(dark, 0);
}

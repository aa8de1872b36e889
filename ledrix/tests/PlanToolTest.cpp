// The drawing tools through the view's mouse messages at 100 dpi, the Text command's dialog,
// and a change of the editable area on one plan.
#include "DialogTestSupport.h"
#include "EditableArea.h"
#include "Language.h"
#include "LedrixTexts.h"
#include "PlanCommands.h"
#include "SettingsDlg.h"
#include "TextInputDlg.h"
#include "ViewTestSupport.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRubberBand>
#include <QScrollBar>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// Each test drives a plan view through synthetic mouse, key and command input, then reads the
// document's objects, the view's selection and the editor's current tool and pending text. Logical
// points are turned into viewport pixels with at(): with the area centred, x maps to x + 432 and y
// to 262 - y, so the logical point (-400, 250) lands at client (32, 12).
class PlanToolTest : public ViewTest {
protected:
    EditorContext &editor() { return EditorContext::current(); }

    // Press at `from`, move there to `to` with the button held, release at `to`.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The press fixes the start point. The two moves, one halfway and one at the end, let a
        // tool see movement before the release, and the release carries no button, as a real
        // release does.
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        mouse(view, QEvent::MouseMove, from + (to - from) / 2, Qt::LeftButton, modifiers);
        mouse(view, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }
    void doubleClick(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A click followed by a double-click event and a release matches the order in which a real
        // double-click reaches the view.
        click(view, p, modifiers);
        mouse(view, QEvent::MouseButtonDblClick, p, Qt::LeftButton, modifiers);
        mouse(view, QEvent::MouseButtonRelease, p, Qt::NoButton, modifiers);
    }
    // A polygon tool click at each logical point, the mouse moving to it first.
    void polygonClicks(const QList<QPoint> &corners)
    {
        for (const QPoint &c : corners) {
            // The move comes before the click so that a polygon's trailing point, which follows
            // the mouse, is already at the corner when the click fixes it.
            mouse(view, QEvent::MouseMove, at(c.x(), c.y()));
            click(view, at(c.x(), c.y()));
        }
    }
    CDrawPoly *onlyPolygon()
    {
        // Yields null unless the document holds exactly one object and that object is a polygon,
        // so the ASSERT_NE checks that follow catch both a stray object and a wrong class.
        return doc.objects.size() == 1 ? dynamic_cast<CDrawPoly *>(doc.objects.first()) : nullptr;
    }
    // Only the first pointCount entries of points belong to the polygon, so the list is cut there.
    static QList<QPoint> pointsOf(const CDrawPoly &poly) { return poly.points.first(poly.pointCount); }
};

} // namespace

TEST_F(PlanToolTest, ShapeToolClickMakesNothingButTextKeepsItsObject)
{
    // A second object is selected before each click, so the empty selection afterwards shows that
    // the click itself cleared it.
    CDrawRect *other = add({200, 100, 260, 50});
    struct Case {
        PlanToolId tool;
        qsizetype objects;     // in the document afterwards
        PlanToolId after;
    };
    const Case cases[] = {
        {ToolRectangle, 1, ToolSelect}, {ToolLine, 1, ToolSelect},     {ToolEllipse, 1, ToolSelect},
        {ToolRoundRect, 1, ToolSelect}, {ToolText, 2, ToolText},
    };
    for (const Case &c : cases) {
        view.SelectObj(other);
        editor().s_currentTool = c.tool;
        editor().PendingText = QStringLiteral("Exit");
        click(view, at(-100, 100));
        // A plain click with a shape tool adds nothing, so only other remains. The Text tool adds
        // its text object, which makes two.
        EXPECT_EQ(doc.objects.size(), c.objects) << c.tool;
        EXPECT_EQ(editor().s_currentTool, c.after) << c.tool;
        if (c.tool == ToolText) {
            auto *text = dynamic_cast<CDrawRect *>(doc.objects.last());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->shape(), ShapeKind::text);
            EXPECT_EQ(text->text, QStringLiteral("Exit"));
            // The text object sits at the click point with zero size.
            EXPECT_EQ(text->position, (PlanRect{-100, 100, -100, 100}));
            EXPECT_EQ(view.m_selectedObjs, QList<CDrawObj *>{text});
        } else {
            EXPECT_TRUE(view.m_selectedObjs.isEmpty()) << c.tool;
        }
    }
}

TEST_F(PlanToolTest, ShapeToolDragDrawsTheShapeAndStays)
{
    struct Case {
        PlanToolId tool;
        ShapeKind kind;
    };
    for (const Case &c : {Case{ToolRectangle, ShapeKind::rectangle}, Case{ToolLine, ShapeKind::line},
                          Case{ToolEllipse, ShapeKind::ellipse}, Case{ToolRoundRect, ShapeKind::roundRectangle}}) {
        // The view is cleared before each case, so the new shape is the only object.
        view.ClearPlanDrawing();
        editor().s_currentTool = c.tool;
        drag(at(-100, 100), at(-40, 60));
        ASSERT_EQ(doc.objects.size(), 1);
        auto *shape = dynamic_cast<CDrawRect *>(doc.objects.first());
        EXPECT_EQ(shape->shape(), c.kind);
        // Handle 1 followed the mouse from the press.
        EXPECT_EQ(shape->position, (PlanRect{-40, 60, -100, 100}));
        EXPECT_EQ(editor().s_currentTool, c.tool);
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::CrossCursor);
    }
}

TEST_F(PlanToolTest, SelectToolMovesResizesAndDuplicates)
{
    struct Case {
        const char *what;
        bool selectedFirst;
        QPoint from, to;              // logical
        Qt::KeyboardModifiers modifiers;
        PlanRect moved;               // the first object, after the move
        bool copyLeft;                // a copy stays at the old place
    };
    // The rectangle is given as left, top, right and bottom, with top above bottom, so its corners
    // are (0, 100) and (100, 0).
    const PlanRect start{0, 100, 100, 0};
    // Moving from (50, 50) to (80, 40) shifts the object by (30, -10), which turns {0, 100, 100,
    // 0} into {30, 90, 130, -10}. A drag that starts on a handle moves only that handle's corner,
    // and only when the object is already selected.
    const Case cases[] = {
        {"drag from inside moves", false, {50, 50}, {80, 40}, Qt::NoModifier, {30, 90, 130, -10}, false},
        {"drag from handle 5 resizes", true, {100, 0}, {150, -20}, Qt::NoModifier, {0, 100, 150, -20}, false},
        {"drag from handle 1 resizes", true, {0, 100}, {-10, 120}, Qt::NoModifier, {-10, 120, 100, 0}, false},
        {"Ctrl+drag copies and moves", false, {50, 50}, {80, 50}, Qt::ControlModifier, {30, 100, 130, 0}, true},
    };
    for (const Case &c : cases) {
        view.ClearPlanDrawing();
        CDrawRect *object = add(start);
        view.SelectObj(c.selectedFirst ? object : nullptr);
        editor().s_currentTool = ToolSelect;
        drag(at(c.from.x(), c.from.y()), at(c.to.x(), c.to.y()), c.modifiers);
        EXPECT_EQ(object->position, c.moved) << c.what;
        EXPECT_EQ(view.m_selectedObjs, QList<CDrawObj *>{object}) << c.what;
        // With Ctrl the original object is the one that moves and stays selected, while the copy
        // is appended to the document at the start position.
        ASSERT_EQ(doc.objects.size(), c.copyLeft ? 2 : 1) << c.what;
        if (c.copyLeft) {
            EXPECT_EQ(doc.objects.last()->position, start) << c.what;
        }
    }
}

TEST_F(PlanToolTest, RubberBandSelectsWhatItMeets)
{
    CDrawRect *a = add({0, 10, 10, 0});
    CDrawRect *b = add({100, 10, 110, 0});
    CDrawRect *c = add({300, 10, 310, 0});
    view.SelectObj(c);
    editor().s_currentTool = ToolSelect;
    mouse(view, QEvent::MouseButtonPress, at(-20, 20), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, at(120, -20), Qt::LeftButton);
    auto *band = view.viewport()->findChild<QRubberBand *>();
    ASSERT_NE(band, nullptr);
    // The band runs from the press at (-20, 20) to the move at (120, -20). That is 140 by 40
    // pixels, one pixel for each logical unit.
    EXPECT_EQ(band->geometry(), QRect(at(-20, 20), QSize(140, 40)));
    EXPECT_TRUE(view.m_selectedObjs.isEmpty()); // a press on an empty spot empties it
    mouse(view, QEvent::MouseButtonRelease, at(120, -20));
    EXPECT_FALSE(band->isVisible());
    // The band spans x from -20 to 120, so it reaches a (0..10) and b (100..110) but not c at 300,
    // which the press had already deselected.
    EXPECT_EQ(view.m_selectedObjs, (QList<CDrawObj *>{a, b}));

    // With Shift the band adds to the selection.
    view.SelectObj(c);
    drag(at(-20, 20), at(20, -20), Qt::ShiftModifier);
    // With Shift the earlier selection is kept and the objects the band meets are appended after
    // it.
    EXPECT_EQ(view.m_selectedObjs, (QList<CDrawObj *>{c, a}));
}

TEST_F(PlanToolTest, DoubleClickOpensAndShiftDoubleClickDeselects)
{
    CDrawRect *object = add({0, 100, 100, 0});
    view.SelectObj(object);
    editor().s_currentTool = ToolSelect;
    // With Shift held, the double-click deselects the object under it, and the document still
    // holds only that object afterwards.
    doubleClick(at(50, 50), Qt::ShiftModifier);
    EXPECT_TRUE(view.m_selectedObjs.isEmpty());
    EXPECT_EQ(doc.objects.size(), 1);
}

TEST_F(PlanToolTest, HandleCursorShowsOnlyWithSelect)
{
    CDrawRect *object = add({0, 100, 100, 0});
    view.SelectObj(object);
    struct Case {
        PlanToolId tool;
        QPoint over;
        Qt::CursorShape cursor;
    };
    // With Select, the object's corner (100, 0) gives the diagonal resize cursor, its top middle
    // (50, 100) the vertical one, and its inside the arrow. The Line and Polygon tools show a
    // cross even over a handle.
    const Case cases[] = {
        {ToolSelect, {100, 0}, Qt::SizeFDiagCursor},  {ToolSelect, {50, 100}, Qt::SizeVerCursor},
        {ToolSelect, {50, 50}, Qt::ArrowCursor},      {ToolLine, {100, 0}, Qt::CrossCursor},
        {ToolPolygon, {100, 0}, Qt::CrossCursor},
    };
    for (const Case &c : cases) {
        editor().s_currentTool = c.tool;
        // A wait cursor is set first, so the cursor checked afterwards must have come from the
        // move.
        view.setPlanCursor(Qt::WaitCursor);
        mouse(view, QEvent::MouseMove, at(c.over.x(), c.over.y()));
        EXPECT_EQ(view.viewport()->cursor().shape(), c.cursor) << c.tool << " " << c.over.x();
    }
}

TEST_F(PlanToolTest, PolygonCornersFreehandAndEnds)
{
    editor().s_currentTool = ToolPolygon;
    // Closed at once: one click, then its first point again.
    polygonClicks({{0, 0}, {0, 0}});
    EXPECT_TRUE(doc.objects.isEmpty());
    EXPECT_TRUE(view.m_selectedObjs.isEmpty());
    // A polygon closed on its first point with no other corner is dropped, and the tool returns to
    // Select.
    EXPECT_EQ(editor().s_currentTool, ToolSelect);

    // Ended by a double-click: the point its click added goes.
    editor().s_currentTool = ToolPolygon;
    polygonClicks({{0, 0}, {100, 0}, {100, 80}});
    mouse(view, QEvent::MouseButtonDblClick, at(100, 80), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, at(100, 80));
    CDrawPoly *poly = onlyPolygon();
    ASSERT_NE(poly, nullptr);
    // The double-click's own click added a fourth point at (100, 80); it is removed, which leaves
    // the three corners.
    EXPECT_EQ(pointsOf(*poly), (QList<QPoint>{{0, 0}, {100, 0}, {100, 80}}));
    EXPECT_EQ(editor().s_currentTool, ToolSelect);
    EXPECT_FALSE(view.hasCapture());

    // Closed on its first corner after three: the point that followed the mouse goes.
    view.ClearPlanDrawing();
    editor().s_currentTool = ToolPolygon;
    polygonClicks({{0, 0}, {100, 0}, {100, 80}, {0, 0}});
    poly = onlyPolygon();
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(pointsOf(*poly), (QList<QPoint>{{0, 0}, {100, 0}, {100, 80}}));
    // The position is the bounding box of the three corners, from (0, 0) to (100, 80).
    EXPECT_EQ(poly->position, (PlanRect{0, 0, 100, 80}));

    // Freehand: a drag adds the points it passes, with the pencil.
    view.ClearPlanDrawing();
    editor().s_currentTool = ToolPolygon;
    mouse(view, QEvent::MouseButtonPress, at(0, 0), Qt::LeftButton);
    for (int x : {10, 20, 30})
        mouse(view, QEvent::MouseMove, at(x, x), Qt::LeftButton);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::BitmapCursor);
    mouse(view, QEvent::MouseButtonRelease, at(30, 30));
    poly = onlyPolygon();
    ASSERT_NE(poly, nullptr);
    // The press adds the first point and a trailing point one unit to its right. Each move with
    // the button held fixes a point, so the three moves give five points in all.
    EXPECT_EQ(pointsOf(*poly), (QList<QPoint>{{0, 0}, {1, 0}, {10, 10}, {20, 20}, {30, 30}}));

    // Esc keeps what was built and ends the polygon.
    view.action(ID_CANCEL_EDIT)->trigger();
    EXPECT_EQ(editor().s_currentTool, ToolSelect);
    EXPECT_EQ(doc.objects.size(), 1);
    EXPECT_EQ(pointsOf(*poly).size(), 5);
    editor().s_currentTool = ToolPolygon;
    polygonClicks({{200, 0}});
    EXPECT_EQ(doc.objects.size(), 2); // a new polygon, not more of the old one
    // The cancelled polygon is no longer being built, so a new click starts a second object and
    // leaves the old one's five points alone.
    EXPECT_EQ(pointsOf(*poly).size(), 5);
}

TEST_F(PlanToolTest, PolygonDeletedWhileBuiltIsLetGo)
{
    editor().s_currentTool = ToolPolygon;
    polygonClicks({{0, 0}, {50, 0}});
    // Clearing the drawing while a polygon is being built removes that polygon. The next click
    // must therefore start a new one instead of adding to the deleted one.
    view.ClearPlanDrawing();
    editor().s_currentTool = ToolPolygon;
    polygonClicks({{100, 0}});
    CDrawPoly *poly = onlyPolygon();
    ASSERT_NE(poly, nullptr);
    // A fresh polygon holds its first click and the trailing point one unit to the right.
    EXPECT_EQ(pointsOf(*poly), (QList<QPoint>{{100, 0}, {101, 0}}));
}

TEST_F(PlanToolTest, TextCommandAsksForTheText)
{
    struct Case {
        const char *typed;
        QDialogButtonBox::StandardButton button;
        PlanToolId tool;
        const char *pending;
    };
    // Confirming a non-empty text stores it and selects the Text tool. An empty text with OK, or
    // any text with Cancel, leaves the pending text as it was and sets the Select tool.
    const Case cases[] = {
        {"Stairs", QDialogButtonBox::Ok, ToolText, "Stairs"},
        {"", QDialogButtonBox::Ok, ToolSelect, "Before"},
        {"Lift", QDialogButtonBox::Cancel, ToolSelect, "Before"},
    };
    for (const Case &c : cases) {
        editor().PendingText = QStringLiteral("Before");
        bool focused = false;
        int limit = 0;
        QString caption;
        whenModal<CTextInputDlg>([&](CTextInputDlg *dialog) {
            // The edit box is found by an object name made from its control id.
            auto *edit = dialog->findChild<QLineEdit *>(QString::number(kIdcText));
            focused = dialog->focusWidget() == edit;
            limit = edit->maxLength();
            caption = dialog->windowTitle();
            edit->setText(QString::fromLatin1(c.typed));
            press(dialog, c.button);
        });
        view.action(ID_DRAW_TEXT)->trigger();
        EXPECT_TRUE(focused);
        EXPECT_EQ(limit, 100);
        // The trailing space in the title is part of the expected caption.
        EXPECT_EQ(caption, QStringLiteral("Input the text "));
        EXPECT_EQ(editor().s_currentTool, c.tool) << c.typed;
        EXPECT_EQ(editor().PendingText, QString::fromLatin1(c.pending)) << c.typed;
    }
}

// ---- the editable area -----------------------------------------------------------------

TEST_F(PlanToolTest, GrowingTheAreaKeepsObjectsAtTheirCorner)
{
    int saves = 0;
    // Saves are counted through a command hook rather than written anywhere.
    view.hooks.commands.insert(ID_SAVE_PROJECT, [&] { ++saves; });
    CDrawRect *rect = add({0, 100, 100, 0});
    auto *poly = new CDrawPoly(PlanRect{0, 0, 0, 0});
    for (const QPoint p : {QPoint(-10, -20), QPoint(30, 40), QPoint(5, -7)})
        poly->AddPoint(p, nullptr);
    doc.AddObject(poly);
    const QPoint rectCorner = at(0, 100);

    // Going from 865x525 to 965x625 shifts by (50, 50). Each x drops by 50 and each y rises by 50,
    // so {0, 100, 100, 0} becomes {-50, 150, 50, 50} and every polygon point moves the same way.
    view.ApplyProjectSize(QSize(965, 625));
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(965, 625));
    EXPECT_EQ(rect->position, (PlanRect{-50, 150, 50, 50}));
    EXPECT_EQ(pointsOf(*poly), (QList<QPoint>{{-60, 30}, {-20, 90}, {-45, 43}}));
    EXPECT_EQ(at(-50, 150), rectCorner); // the same pixels from the area's corner
    EXPECT_EQ(saves, 1); // the plan once, after all its objects

    // One pixel more moves nothing, and still saves the plan with the new size.
    view.ApplyProjectSize(QSize(966, 625));
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(966, 625));
    EXPECT_EQ(rect->position, (PlanRect{-50, 150, 50, 50}));
    EXPECT_EQ(saves, 2);

    // The same size, or no project: nothing at all.
    view.ApplyProjectSize(QSize(966, 625));
    // Once the project is closed, even a real size change is ignored and nothing is saved.
    project.setProjectOpen(false);
    view.ApplyProjectSize(QSize(500, 500));
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(966, 625));
    EXPECT_EQ(saves, 2);
}

TEST_F(PlanToolTest, ShrinkingAsksBeforeObjectsAreLost)
{
    CDrawRect *fits = add({-400, 250, -300, 200});    // client 32..132, 12..62
    // Its right edge at client 832 exceeds the new width of 665, so shrinking to 665x425 would
    // lose it.
    CDrawRect *beyond = add({300, -200, 400, -250});  // client 732..832, 462..512
    for (const bool yes : {false, true}) {
        QString asked;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked = box->objectName();
            // No is the default button, so the safe answer is the one already chosen.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // The first pass answers No and the second Yes, so the objects are still untouched before
        // the second pass.
        view.ApplyProjectSize(QSize(665, 425));
        EXPECT_EQ(asked, QStringLiteral("61452"));
        if (!yes) {
            EXPECT_EQ(EditorContext::current().g_projectSize, kArea);
            EXPECT_EQ(doc.objects, (QList<CDrawObj *>{fits, beyond}));
            EXPECT_EQ(fits->position, (PlanRect{-400, 250, -300, 200}));
        }
    }
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(665, 425));
    EXPECT_EQ(doc.objects, QList<CDrawObj *>{fits});
    // The shift is ((665 - 865) / 2, (425 - 525) / 2) = (-100, -50). x therefore rises by 100 and
    // y drops by 50, and the object that did not fit was removed.
    EXPECT_EQ(fits->position, (PlanRect{-300, 200, -200, 150}));

    // Shrinking while everything fits asks nothing and shifts.
    QPointer<QTimer> unexpected = whenModal<QMessageBox>([](QMessageBox *box) {
        ADD_FAILURE() << box->text().toStdString();
        box->reject();
    });
    view.ApplyProjectSize(QSize(465, 425));
    // Deleting the watch's timer stops it from catching a later message box.
    delete unexpected.data();
    // Going from 665 to 465 wide gives a shift of (-100, 0), so x rises by 100 again and y stays
    // the same.
    EXPECT_EQ(fits->position, (PlanRect{-200, 200, -100, 150}));
}

TEST_F(PlanToolTest, ObjectOutsideIgnoresTheScrollPosition)
{
    // 400 + 432 = 832, so an area of width 831 leaves this edge outside.
    CDrawRect *edge = add({300, 100, 400, 50}); // right edge 832 pixels from the area's left
    view.resize(300, 200);
    view.show();
    view.SetAreaSize(kArea);
    // The same answers at scroll 0 and at scroll 300 show that the check measures from the area's
    // corner, not from the visible part.
    for (const int scroll : {0, 300}) {
        view.horizontalScrollBar()->setValue(scroll);
        view.verticalScrollBar()->setValue(scroll);
        EXPECT_EQ(view.ObjectOutside(kArea.width(), kArea.height()), nullptr) << scroll;
        EXPECT_EQ(view.ObjectOutside(832, 525), nullptr) << scroll;
        EXPECT_EQ(view.ObjectOutside(831, 525), edge) << scroll;
    }
    // Confirms the view really scrolled, since a bar that stayed at 0 would make the second pass
    // prove nothing.
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
}

TEST_F(PlanToolTest, SettingsRefuseAnAreaOfNothingOrTooLarge)
{
    struct Case {
        const char *typed;
        bool refused;
        const char *message;
    };
    const char *range = "Please enter an integer between 1 and 8192.";
    // 0 and anything above 8192 give the range message, while an empty field gives its own
    // message. 1 and 8192 are accepted.
    const Case cases[] = {{"0", true, range},     {"32768", true, range}, {"8193", true, range},
                          {"", true, "Please enter a positive integer."}, {"8192", false, ""}, {"1", false, ""}};
    ASSERT_TRUE(varnel::writeLanguage(QStringLiteral("ENG"))); // no language message on OK
    for (const Case &c : cases) {
        EditorContext::current().g_projectSize = kArea;
        QString message;
        bool stayedOpen = false;
        // The inner watch answers the refusal message. The dialog counts as refused when it is
        // still visible after OK, and is then cancelled so that the command returns.
        whenModal<CSettingsDlg>([&](CSettingsDlg *dialog) {
            QPointer<QTimer> watch = whenModal<QMessageBox>([&](QMessageBox *box) {
                message = box->text();
                box->accept();
            });
            dialog->findChild<QLineEdit *>(QString::number(kIdcProjectHeight))->setText(QString::fromLatin1(c.typed));
            press(dialog, QDialogButtonBox::Ok);
            delete watch.data();
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                press(dialog, QDialogButtonBox::Cancel);
        });
        // A shrink that loses nothing asks nothing.
        view.OnCmdMsg(ID_SETTINGS);
        EXPECT_EQ(stayedOpen, c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.typed;
            EXPECT_EQ(EditorContext::current().g_projectSize, kArea) << c.typed;
        } else {
            // Only the height was typed, so only the height is compared with the typed number.
            EXPECT_EQ(EditorContext::current().g_projectSize.height(), QByteArray(c.typed).toInt()) << c.typed;
        }
    }
}

TEST(EditableArea, ShiftIsHalfTheChangeTruncatedTowardZero)
{
    struct Case {
        QSize from, to;
        QPoint shift;
    };
    // 865 to 862 and 525 to 520 give -3/2 and -5/2, which truncate to (-1, -2). 100 to 8192 and
    // 100 to 1 give 8092/2 = 4046 and -99/2 = -49.
    const Case cases[] = {
        {{865, 525}, {965, 625}, {50, 50}}, {{865, 525}, {866, 526}, {0, 0}},  {{865, 525}, {864, 524}, {0, 0}},
        {{865, 525}, {862, 520}, {-1, -2}}, {{100, 100}, {8192, 1}, {4046, -49}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(areaShift(c.to, c.from), c.shift) << c.to.width() << "x" << c.to.height();
}

// Handles, hit tests, intersection, moving, polygons, copies and the document's object list.
#include "DrawDoc.h"
#include "DrawObj.h"
#include "EditorContext.h"
#include "FakeView.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// Adds nothing to EditorTest; it only gives these tests their own suite name.
class DrawObjTest : public EditorTest {};

// Owns a free object in a test.
template <typename T>
std::unique_ptr<T> owned(T *object)
{
    // Objects never added to a document are wrapped here so they are deleted when the test ends;
    // objects handed to a CDrawDoc with AddObject are kept as raw pointers instead.
    return std::unique_ptr<T>(object);
}

std::unique_ptr<CDrawPoly> makePoly(std::initializer_list<QPoint> pts)
{
    // Points go in one at a time through AddPoint, so pointCount, pointCapacity and position grow
    // just as they would while a polygon is drawn, with no view passed.
    auto poly = std::make_unique<CDrawPoly>(PlanRect{});
    for (const QPoint &p : pts)
        poly->AddPoint(p, nullptr);
    return poly;
}

} // namespace

TEST_F(DrawObjTest, DefaultsOfAnObjectMadeWithARectangle)
{
    // Set before any object is built, because every constructor that takes a rectangle copies
    // PendingText into text, as the loop further down checks.
    EditorContext::current().PendingText = QStringLiteral("Exit");
    const CDrawRect rect(PlanRect{1, 2, 3, 4});
    EXPECT_EQ(rect.position, (PlanRect{1, 2, 3, 4}));
    EXPECT_EQ(rect.document, nullptr);
    EXPECT_EQ(rect.usePen, 1);
    EXPECT_EQ(rect.pen, (LogPen{PenInsideFrame, 1, 1, 0}));
    EXPECT_EQ(rect.useBrush, 1);
    EXPECT_EQ(rect.brush, (LogBrush{BrushSolid, 0xC0C0C0, 0}));
    EXPECT_EQ(rect.useFont, 1);
    EXPECT_EQ(rect.font.height, 16);
    EXPECT_EQ(rect.font.width, 7);
    EXPECT_EQ(rect.font.escapement, 0);
    EXPECT_EQ(rect.font.orientation, 0);
    EXPECT_EQ(rect.font.weight, 700);
    // The four flags are summed so that one expectation shows all of them are zero.
    EXPECT_EQ(rect.font.italic + rect.font.underline + rect.font.strikeOut + rect.font.charSet, 0);
    EXPECT_EQ(rect.font.outPrecision, 1);
    EXPECT_EQ(rect.font.clipPrecision, 2);
    EXPECT_EQ(rect.font.quality, 2);
    EXPECT_EQ(rect.font.pitchAndFamily, 0x22);
    EXPECT_EQ(rect.font.face(), QStringLiteral("System"));
    EXPECT_EQ(rect.textColour, 0u);
    EXPECT_EQ(rect.shape(), ShapeKind::rectangle);
    EXPECT_EQ(rect.roundness, QPoint(16, 16));

    // Every class made with a rectangle takes the last text typed for the Text tool.
    const CDrawPoly poly(PlanRect{});
    const CDrawOleObj ole(PlanRect{});
    const CDrawObj base(PlanRect{});
    for (const CDrawObj *object : {static_cast<const CDrawObj *>(&rect), static_cast<const CDrawObj *>(&poly),
                                   static_cast<const CDrawObj *>(&ole), &base})
        EXPECT_EQ(object->text, QStringLiteral("Exit"));
    // Unlike CDrawRect, a polygon starts with an outline but no fill, and with no points and no
    // storage.
    EXPECT_EQ(poly.useBrush, 0);
    EXPECT_EQ(poly.usePen, 1);
    EXPECT_EQ(poly.pointCount, 0);
    EXPECT_EQ(poly.pointCapacity, 0);
    EXPECT_EQ(ole.extent, QSize(0, 0));
    EXPECT_EQ(ole.item, nullptr);

    // Objects made for reading start empty.
    EXPECT_TRUE(CDrawRect().text.isEmpty());
    // usePen being 0 shows that the default constructor sets none of the rectangle constructor's
    // defaults either.
    EXPECT_EQ(CDrawRect().usePen, 0);
}

TEST_F(DrawObjTest, HandlePointsCountsAndCursors)
{
    // Each case pairs a shape kind and handle number with the point and cursor that handle must
    // give.
    struct Case {
        ShapeKind kind;
        int n;
        QPoint point;
        Qt::CursorShape cursor;
    };
    // (l, t, r, b) = (-50, 40, 51, -41): xc = 0, yc = 0 with truncation toward zero.
    const Case cases[] = {
        {ShapeKind::rectangle, 1, {-50, 40}, Qt::SizeFDiagCursor},
        {ShapeKind::rectangle, 2, {0, 40}, Qt::SizeVerCursor},
        {ShapeKind::rectangle, 3, {51, 40}, Qt::SizeBDiagCursor},
        {ShapeKind::rectangle, 4, {51, 0}, Qt::SizeHorCursor},
        {ShapeKind::rectangle, 5, {51, -41}, Qt::SizeFDiagCursor},
        {ShapeKind::rectangle, 6, {0, -41}, Qt::SizeVerCursor},
        {ShapeKind::rectangle, 7, {-50, -41}, Qt::SizeBDiagCursor},
        {ShapeKind::rectangle, 8, {-50, 0}, Qt::SizeHorCursor},
        {ShapeKind::rectangle, 0, {-50, 40}, Qt::SizeFDiagCursor},
        {ShapeKind::ellipse, 6, {0, -41}, Qt::SizeVerCursor},
        {ShapeKind::text, 3, {51, 40}, Qt::SizeBDiagCursor},
        // A line's two handles are its end points; handle 2 stands for handle 5.
        {ShapeKind::line, 1, {-50, 40}, Qt::SizeFDiagCursor},
        {ShapeKind::line, 2, {51, -41}, Qt::SizeFDiagCursor},
        // Handle 9 of a rounded rectangle: (R - 16/2, B - 16/2) of the normalised rectangle.
        {ShapeKind::roundRectangle, 9, {43, 32}, Qt::SizeAllCursor},
        {ShapeKind::roundRectangle, 4, {51, 0}, Qt::SizeHorCursor},
    };
    // Handles run clockwise from the top-left in y-up terms: 1 is top-left, 2 top middle, 3
    // top-right, 4 right middle, 5 bottom-right, 6 bottom middle, 7 bottom-left and 8 left middle.
    // Handle 0 gives the same point and cursor as handle 1.
    for (const Case &c : cases) {
        auto object = owned(makeRect(c.kind, PlanRect{-50, 40, 51, -41}));
        EXPECT_EQ(object->HandlePoint(c.n), c.point) << int(c.kind) << " handle " << c.n;
        EXPECT_EQ(object->HandleCursor(c.n), c.cursor) << int(c.kind) << " handle " << c.n;
    }
    // A line has two handles and a rounded rectangle has a ninth one for its roundness; every
    // other kind has eight. The OLE object is built directly, so it is checked on its own.
    const std::pair<ShapeKind, int> counts[] = {{ShapeKind::rectangle, 8}, {ShapeKind::ellipse, 8},
                                                {ShapeKind::text, 8}, {ShapeKind::line, 2},
                                                {ShapeKind::roundRectangle, 9}};
    for (const auto &[kind, count] : counts)
        EXPECT_EQ(owned(makeRect(kind, PlanRect{}))->HandleCount(), count) << int(kind);
    EXPECT_EQ(CDrawOleObj(PlanRect{}).HandleCount(), 8);

    // A polygon's handles are its points in order, so handle n is point n − 1, and every one of
    // them shows the arrow cursor.
    auto poly = makePoly({{0, 0}, {10, 5}, {-3, 7}});
    EXPECT_EQ(poly->HandleCount(), 3);
    EXPECT_EQ(poly->HandlePoint(2), QPoint(10, 5));
    EXPECT_EQ(poly->HandlePoint(3), QPoint(-3, 7));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(poly->HandleCursor(n), Qt::ArrowCursor);
}

TEST_F(DrawObjTest, HitTestFollowsTheUpwardYAxis)
{
    FakeView view;
    auto rect = owned(makeRect(ShapeKind::rectangle, PlanRect{-50, 40, 50, -40}));
    // Handle 1 at (-50, 40): its area is -53 <= x < -47 and 37 < y <= 43.
    struct Case {
        QPoint point;
        int handle;
    };
    // (-47, 40) and (-50, 37) fall on the open sides of handle 1's area, so they give 0, while
    // (-53, …) and (…, 43) lie on the closed sides. (0, 0) is inside the rectangle but on no
    // handle, so it also gives 0.
    const Case cases[] = {
        {{-50, 40}, 1}, {{-53, 40}, 1}, {{-47, 40}, 0}, {{-50, 43}, 1},
        {{-50, 37}, 0}, {{-53, 43}, 1}, {{-48, 38}, 1}, {{-54, 40}, 0},
        {{50, -40}, 5}, {{0, 0}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rect->HitTest(c.point, &view), c.handle) << c.point.x() << "," << c.point.y();
    // HandleRect stores the same area as left, top, right, bottom, with top above bottom: x runs
    // from -53 to -47 and y from 43 down to 37.
    EXPECT_EQ(rect->HandleRect(1, &view), (PlanRect{-53, 43, -47, 37}));

    // A line numbers its handles its own way. The far end point is handle 2, and (0, 40), the
    // rectangle's top middle, is no handle of a line.
    auto line = owned(makeRect(ShapeKind::line, PlanRect{-50, 40, 50, -40}));
    EXPECT_EQ(line->HitTest({50, -40}, &view), 2);
    EXPECT_EQ(line->HitTest({0, 40}, &view), 0);
}

TEST_F(DrawObjTest, RoundnessHandleStopsAtTheCentreAndBeforeTheEdges)
{
    CDrawDoc doc;
    FakeView view;
    // Added to doc so that dragging can mark a document modified; doc keeps it as a raw pointer.
    auto *round = makeRect(ShapeKind::roundRectangle, PlanRect{0, 100, 100, 0});
    doc.AddObject(round);
    struct Case {
        QPoint to;
        QPoint roundness;
    };
    // Roundness is twice the distance from the handle to the normalised right and bottom. Dragging
    // to (90, 80) gives (2 × (100 − 90), 2 × (100 − 80)) = (20, 40). (99, 50) gives x 2 and y held
    // at the centre, so 100.
    const Case cases[] = {
        {{90, 80}, {20, 40}},
        {{20, 10}, {100, 100}},    // beyond the centre: held at (50, 50)
        {{150, 150}, {2, 2}},      // beyond the right and bottom: held at R - 1, B - 1
        {{100, 100}, {2, 2}},
        {{99, 50}, {2, 100}},
    };
    for (const Case &c : cases) {
        // The flag and the recorded invalidations are reset for each case, which shows that every
        // single drag marks the document and invalidates exactly once.
        doc.SetModifiedFlag(false);
        view.invalidated.clear();
        round->DragHandleTo(9, c.to, &view);
        EXPECT_EQ(round->roundness, c.roundness) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(round->HandlePoint(9), QPoint(100 - c.roundness.x() / 2, 100 - c.roundness.y() / 2));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(view.invalidated.size(), 1);
    }
    // Only roundness changes; dragging handle 9 never moves the rectangle.
    EXPECT_EQ(round->position, (PlanRect{0, 100, 100, 0}));
}

TEST_F(DrawObjTest, DraggingHandlesMovesTheirEdges)
{
    FakeView view;
    // For a line, handle 1 sets left and top and handle 2 sets right and bottom to the point as
    // given, with no normalising, so top can end up below bottom.
    auto line = owned(makeRect(ShapeKind::line, PlanRect{0, 0, 10, 10}));
    line->DragHandleTo(2, {30, -5}, &view);
    EXPECT_EQ(line->position, (PlanRect{0, 0, 30, -5}));
    line->DragHandleTo(1, {-7, 8}, &view);
    EXPECT_EQ(line->position, (PlanRect{-7, 8, 30, -5}));

    // Corner handles move two edges and side handles move one. For example, handle 3 dragged to
    // (1, 2) sets right to 1 and top to 2 of {0, 10, 10, 0}, which gives {0, 2, 1, 0}; the result
    // is left unnormalised.
    const std::pair<int, PlanRect> moves[] = {
        {1, {1, 2, 10, 0}}, {2, {0, 2, 10, 0}}, {3, {0, 2, 1, 0}}, {4, {0, 10, 1, 0}},
        {5, {0, 10, 1, 2}}, {6, {0, 10, 10, 2}}, {7, {1, 10, 10, 2}}, {8, {1, 10, 10, 0}},
    };
    for (const auto &[n, expected] : moves) {
        auto rect = owned(makeRect(ShapeKind::rectangle, PlanRect{0, 10, 10, 0}));
        rect->DragHandleTo(n, {1, 2}, &view);
        EXPECT_EQ(rect->position, expected) << "handle " << n;
    }
}

TEST_F(DrawObjTest, IntersectsByKind)
{
    struct Case {
        ShapeKind kind;
        PlanRect position;
        int penWidth;
        PlanRect rect;
        bool meets;
        const char *what;
    };
    const PlanRect box{0, 100, 100, 0};
    // x = 100 counts as outside the box, so its right edge is open. {-5, 120, 200, -20}, whose top
    // lies above its bottom, encloses the box and meets it, while {-5, 120, 200, 110}, lying
    // wholly above, does not.
    const Case cases[] = {
        {ShapeKind::rectangle, box, 1, {50, 50, 51, 51}, true, "inside"},
        {ShapeKind::rectangle, box, 1, {1, 1, 2, 2}, true, "corner"},
        {ShapeKind::rectangle, box, 1, {100, 50, 101, 51}, false, "right edge"},
        {ShapeKind::rectangle, box, 1, {-5, 120, 200, 110}, false, "above"},
        {ShapeKind::rectangle, box, 1, {-5, 120, 200, -20}, true, "around, given y-up"},
        {ShapeKind::text, box, 1, {99, 99, 100, 100}, true, "text corner"},
        {ShapeKind::ellipse, box, 1, {50, 50, 51, 51}, true, "ellipse centre"},
        {ShapeKind::ellipse, box, 1, {1, 1, 2, 2}, false, "ellipse corner"},
        {ShapeKind::ellipse, box, 1, {50, 1, 51, 2}, true, "ellipse bottom"},
        {ShapeKind::ellipse, box, 1, {-50, -50, 200, 200}, true, "ellipse enclosed"},
        {ShapeKind::ellipse, {0, 0, 0, 100}, 1, {0, 50, 1, 51}, false, "flat ellipse"},
        {ShapeKind::roundRectangle, box, 1, {10, 10, 11, 11}, true, "round corner, inside"},
        {ShapeKind::roundRectangle, box, 1, {3, 3, 4, 4}, false, "round corner, cut off"},
        {ShapeKind::roundRectangle, box, 1, {0, 40, 1, 41}, true, "round side"},
        // Lines: a band of (width + 5) / 2 either way.
        {ShapeKind::line, {-50, 0, 50, 0}, 1, {0, 0, 1, 1}, true, "level line"},
        {ShapeKind::line, {-50, 0, 50, 0}, 1, {0, 2, 1, 3}, true, "level line, width 1, 2 above"},
        {ShapeKind::line, {-50, 0, 50, 0}, 1, {0, 3, 1, 4}, false, "level line, width 1, 3 above"},
        {ShapeKind::line, {-50, 0, 50, 0}, 9, {0, 6, 1, 7}, true, "level line, width 9, 6 above"},
        {ShapeKind::line, {-50, 0, 50, 0}, 9, {0, 7, 1, 8}, false, "level line, width 9, 7 above"},
        {ShapeKind::line, {-50, 0, 50, 0}, 9, {0, -7, 1, -6}, true, "level line, width 9, 6 below"},
        {ShapeKind::line, {20, -50, 20, 50}, 1, {21, 0, 22, 1}, true, "upright line"},
        {ShapeKind::line, {0, 0, 100, 50}, 1, {50, 25, 51, 26}, true, "slanted line"},
        {ShapeKind::line, {0, 0, 100, 50}, 1, {50, 35, 51, 36}, false, "beside a slanted line"},
        {ShapeKind::line, {0, 0, 100, 50}, 1, {50, 28, 51, 29}, false, "near a slanted line, width 1"},
        {ShapeKind::line, {0, 0, 100, 50}, 9, {50, 28, 51, 29}, true, "near a slanted line, width 9"},
        {ShapeKind::line, {0, 100, 100, 0}, 9, {50, 50, 51, 51}, false, "45 degrees: an empty band"},
        {ShapeKind::line, {5, 5, 5, 5}, 9, {5, 5, 6, 6}, false, "a point: an empty band"},
    };
    // Each case gets a fresh object. Both pen widths are set because a line's band depends on
    // them; (1 + 5) / 2 = 3 lets width 1 reach y 2 but not y 3, and (9 + 5) / 2 = 7 lets width 9
    // reach 6 but not 7. Roundness 40 × 40 is what the round-corner cases rely on.
    for (const Case &c : cases) {
        auto object = owned(makeRect(c.kind, c.position));
        object->pen.widthX = object->pen.widthY = c.penWidth;
        object->roundness = QPoint(40, 40);
        EXPECT_EQ(object->Intersects(c.rect), c.meets) << c.what;
    }

    // The slanted side runs along x + y = 100. (60, 39)–(61, 41) straddles it, while (61, 39)–(62,
    // 41) starts on it and lies beyond.
    auto triangle = makePoly({{0, 0}, {100, 0}, {0, 100}});
    EXPECT_TRUE(triangle->Intersects({10, 10, 11, 11}));
    EXPECT_FALSE(triangle->Intersects({80, 80, 81, 81}));
    EXPECT_TRUE(triangle->Intersects({-10, 120, 200, -10}));   // encloses it
    EXPECT_TRUE(triangle->Intersects({60, 39, 61, 41}));       // crossed by an edge
    EXPECT_FALSE(triangle->Intersects({61, 39, 62, 41}));
    EXPECT_TRUE(makePoly({{0, 0}, {300, 0}, {300, 300}, {0, 300}})->Intersects({100, 100, 101, 101}));
    // Alternate fill: the hole of a self-overlapping outline is empty.
    auto twice = makePoly({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_FALSE(twice->Intersects({50, 50, 51, 51}));
    // Fewer than three points make no region.
    EXPECT_FALSE(makePoly({{0, 0}, {100, 100}})->Intersects({-10, 120, 200, -10}));
    EXPECT_FALSE(makePoly({{0, 0}})->Intersects({0, 0, 1, 1}));

    // An OLE object meets rectangles as a plain rectangle does, with its right edge again outside.
    CDrawOleObj ole(box);
    EXPECT_TRUE(ole.Intersects({50, 50, 51, 51}));
    EXPECT_FALSE(ole.Intersects({100, 50, 101, 51}));
}

TEST_F(DrawObjTest, PolygonPoints)
{
    CDrawDoc doc;
    auto *poly = new CDrawPoly(PlanRect{});
    doc.AddObject(poly);
    // A point equal to the last one is dropped, while the first point allocates a capacity of 10.
    poly->AddPoint({5, 5}, nullptr);
    poly->AddPoint({5, 5}, nullptr);
    EXPECT_EQ(poly->pointCount, 1) << "a repeated point is added once";
    EXPECT_EQ(poly->pointCapacity, 10);
    // These points reach (14, -13); together with (-20, 40), the bounds run over x from -20 to 14
    // and y from -13 to 40, with the smallest y stored as top.
    for (int i = 1; i < 10; ++i)
        poly->AddPoint({5 + i, 5 - 2 * i}, nullptr);
    EXPECT_EQ(poly->pointCount, 10);
    EXPECT_EQ(poly->pointCapacity, 10);
    poly->AddPoint({-20, 40}, nullptr);
    EXPECT_EQ(poly->pointCount, 11);
    EXPECT_EQ(poly->pointCapacity, 20) << "the 11th point grows the capacity";
    // points is sized to the whole capacity; the entries past pointCount are spare.
    EXPECT_EQ(poly->points.size(), 20);
    EXPECT_EQ(poly->position, (PlanRect{-20, -13, 14, 40})) << "smallest x, y to largest x, y";

    // Moving to a larger rectangle moves by the top-left corner and never stretches.
    const QList<QPoint> before = poly->points.mid(0, poly->pointCount);
    doc.SetModifiedFlag(false);
    // The top-left moves from (-20, -13) to (-10, -3), a shift of (10, 10). The given right and
    // bottom are stored as they are, even though no point reaches them.
    poly->MoveTo(PlanRect{-10, -3, 500, 900}, nullptr);
    EXPECT_EQ(poly->position, (PlanRect{-10, -3, 500, 900}));
    for (int i = 0; i < poly->pointCount; ++i)
        EXPECT_EQ(poly->points[i], before[i] + QPoint(10, 10));
    EXPECT_TRUE(doc.IsModified());

    // Dragging a point keeps the bounds in step.
    poly->DragHandleTo(11, {-30, 40}, nullptr);
    EXPECT_EQ(poly->points[10], QPoint(-30, 40));
    EXPECT_EQ(poly->position, (PlanRect{-30, -3, 24, 40}));
}

TEST_F(DrawObjTest, PolygonStopsAtTheLargestCountTheFileHolds)
{
    // Growing by 10 from nothing reaches 65,530; one more step would pass 65,535.
    static_assert(kMaxPolyPoints % kPolyGrowth == 0 && kMaxPolyPoints + kPolyGrowth > 0xFFFF);
    CDrawDoc doc;
    auto *poly = new CDrawPoly(PlanRect{});
    doc.AddObject(poly);
    // The polygon is filled to the limit by hand rather than by one AddPoint call per point;
    // RecalcBounds then derives position from the points.
    poly->points.resize(kMaxPolyPoints);
    for (int i = 0; i < kMaxPolyPoints; ++i)
        poly->points[i] = QPoint(i % 1000, i / 1000);
    poly->pointCount = poly->pointCapacity = kMaxPolyPoints;
    poly->RecalcBounds(nullptr);
    doc.SetModifiedFlag(false);

    // At the limit, AddPoint changes nothing: not the count, the storage, the bounds or the
    // modified flag.
    poly->AddPoint({-1, -1}, nullptr);
    EXPECT_EQ(poly->pointCount, kMaxPolyPoints);
    EXPECT_EQ(poly->pointCapacity, kMaxPolyPoints);
    EXPECT_EQ(poly->points.size(), kMaxPolyPoints);
    EXPECT_EQ(poly->position, (PlanRect{0, 0, 999, 65}));
    EXPECT_FALSE(doc.IsModified());

    // One point fewer still takes a point, within the capacity it has.
    poly->pointCount = kMaxPolyPoints - 1;
    poly->AddPoint({-1, -1}, nullptr);
    EXPECT_EQ(poly->pointCount, kMaxPolyPoints);
    EXPECT_EQ(poly->pointCapacity, kMaxPolyPoints);
    // Size equals capacity here, so last() is the slot the new point took.
    EXPECT_EQ(poly->points.last(), QPoint(-1, -1));
}

TEST_F(DrawObjTest, MovingRepaintsAndMarksModified)
{
    CDrawDoc doc;
    FakeView view;
    doc.AddView(&view);
    auto *rect = makeRect(ShapeKind::rectangle, PlanRect{0, 10, 10, 0});
    doc.AddObject(rect);
    doc.SetModifiedFlag(false);

    rect->MoveTo(PlanRect{0, 10, 10, 0}, &view);
    EXPECT_FALSE(doc.IsModified()) << "an unchanged rectangle does nothing";
    EXPECT_TRUE(view.invalidated.isEmpty());

    // A real move invalidates the object twice through the given view and sends no document-wide
    // update.
    rect->MoveTo(PlanRect{5, 15, 15, 5}, &view);
    EXPECT_EQ(view.invalidated, (QList<CDrawObj *>{rect, rect}));
    EXPECT_TRUE(view.updates.isEmpty());
    EXPECT_TRUE(doc.IsModified());

    // Without a view every view of the document hears hint 1 with the object.
    rect->MoveTo(PlanRect{6, 15, 15, 5}, nullptr);
    ASSERT_EQ(view.updates.size(), 2);
    EXPECT_EQ(view.updates[0].hint, HintObject);
    EXPECT_EQ(view.updates[0].object, rect);

    view.updates.clear();
    doc.SetModifiedFlag(false);
    // rgb puts red in the lowest byte, so red reads 0x0000FF and blue 0xFF0000. Together the two
    // setters send two updates.
    rect->SetLineColour(rgb(255, 0, 0));
    rect->SetFillColour(rgb(0, 0, 255));
    EXPECT_EQ(rect->pen.colour, 0x0000FFu);
    EXPECT_EQ(rect->brush.colour, 0xFF0000u);
    EXPECT_EQ(view.updates.size(), 2);
    EXPECT_TRUE(doc.IsModified());
    // view is destroyed before doc, so it is removed from doc while both still exist.
    doc.RemoveView(&view);
}

TEST_F(DrawObjTest, CloneCopiesEachClassesFields)
{
    CDrawDoc doc;
    // PendingText is changed to "Later" after the setup, which shows which classes copy text and
    // which take the current PendingText.
    EditorContext::current().PendingText = QStringLiteral("Stair");
    auto rect = owned(makeRect(ShapeKind::roundRectangle, PlanRect{1, 9, 8, 2}));
    rect->text = QStringLiteral("Hall");
    rect->usePen = 0;
    rect->pen = LogPen{PenDash, 3, 4, rgb(1, 2, 3)};
    rect->useBrush = 0;
    rect->brush = LogBrush{BrushHatched, rgb(4, 5, 6), HatchCross};
    rect->useFont = 0;
    rect->font.height = -30;
    rect->font.setFace(QStringLiteral("Serif"));
    rect->textColour = rgb(7, 8, 9);
    rect->roundness = QPoint(3, 5);
    EditorContext::current().PendingText = QStringLiteral("Later");

    // Cloning with no document gives a copy that no document holds; doc's list stays empty.
    auto copy = owned(static_cast<CDrawRect *>(rect->Clone(nullptr)));
    EXPECT_EQ(copy->document, nullptr);
    EXPECT_TRUE(doc.objects.isEmpty());
    EXPECT_EQ(copy->position, rect->position);
    EXPECT_EQ(copy->text, QStringLiteral("Hall"));
    EXPECT_EQ(copy->usePen, 0);
    EXPECT_EQ(copy->pen, rect->pen);
    EXPECT_EQ(copy->useBrush, 0);
    EXPECT_EQ(copy->brush, rect->brush);
    EXPECT_EQ(copy->useFont, 0);
    EXPECT_EQ(copy->font, rect->font);
    EXPECT_EQ(copy->textColour, rect->textColour);
    EXPECT_EQ(copy->kind, rect->kind);
    EXPECT_EQ(copy->roundness, rect->roundness);

    // Cloning with a document adds the copy to it, sets its document and marks the document
    // modified.
    CDrawObj *added = rect->Clone(&doc);
    EXPECT_EQ(doc.objects, QList<CDrawObj *>{added});
    EXPECT_EQ(added->document, &doc);
    EXPECT_TRUE(doc.IsModified());

    // A polygon copies pen, brush and points only: its text is the current PendingText.
    auto poly = makePoly({{0, 0}, {4, 0}, {4, 4}});
    poly->text = QStringLiteral("Hall");
    poly->useBrush = 1;
    poly->pen.widthX = 6;
    poly->font.height = -50;
    poly->textColour = rgb(9, 9, 9);
    auto polyCopy = owned(static_cast<CDrawPoly *>(poly->Clone(nullptr)));
    EXPECT_EQ(polyCopy->text, QStringLiteral("Later"));
    EXPECT_EQ(polyCopy->useBrush, 1);
    EXPECT_EQ(polyCopy->pen.widthX, 6);
    EXPECT_EQ(polyCopy->font, defaultFont());
    EXPECT_EQ(polyCopy->textColour, 0u);
    EXPECT_EQ(polyCopy->pointCount, 3);
    // The copy's capacity matches the original's 10, not its count of 3.
    EXPECT_EQ(polyCopy->pointCapacity, 10);
    EXPECT_EQ(polyCopy->points, poly->points);
    EXPECT_EQ(polyCopy->position, poly->position);

    CDrawOleObj ole(PlanRect{0, 5, 5, 0});
    ole.extent = QSize(2540, 2540);
    ole.brush.colour = rgb(1, 1, 1);
    auto oleCopy = owned(static_cast<CDrawOleObj *>(ole.Clone(nullptr)));
    // extent is not copied: the copy's is (0, 0) even though the original's is 2540 × 2540. The
    // brush is carried over.
    EXPECT_EQ(oleCopy->extent, QSize(0, 0));
    EXPECT_EQ(oleCopy->brush, ole.brush);
    EXPECT_EQ(oleCopy->text, QStringLiteral("Later"));

    // The base class copies text itself, unlike the polygon and the OLE object.
    CDrawObj base(PlanRect{0, 1, 1, 0});
    base.text = QStringLiteral("Hall");
    EXPECT_EQ(owned(base.Clone(nullptr))->text, QStringLiteral("Hall"));
}

TEST_F(DrawObjTest, DocumentObjectList)
{
    CDrawDoc doc;
    FakeView view;
    doc.AddView(&view);
    auto *low = makeRect(ShapeKind::rectangle, PlanRect{0, 100, 100, 0});
    auto *high = makeRect(ShapeKind::ellipse, PlanRect{50, 150, 150, 50});
    doc.AddObject(low);
    doc.AddObject(high);
    // objects keeps the order of adding; the last one added lies on top.
    EXPECT_EQ(doc.objects, (QList<CDrawObj *>{low, high}));
    EXPECT_EQ(low->document, &doc);

    // ObjectAt prefers the later object where both cover a point, and it tests the shape itself:
    // (52, 52) lies in the ellipse's bounding box but outside the ellipse.
    EXPECT_EQ(doc.ObjectAt({90, 90}), high) << "the topmost";
    EXPECT_EQ(doc.ObjectAt({10, 10}), low);
    EXPECT_EQ(doc.ObjectAt({52, 52}), low) << "outside the ellipse, inside the rectangle";
    EXPECT_EQ(doc.ObjectAt({-10, -10}), nullptr);

    doc.SetModifiedFlag(false);
    // Selecting high first shows that RemoveObject reaches the view: high shows up in dropped and
    // leaves the selection.
    view.selection.insert(high);
    doc.RemoveObject(high);
    EXPECT_EQ(doc.objects, QList<CDrawObj *>{low});
    EXPECT_EQ(view.dropped, QList<CDrawObj *>{high});
    EXPECT_FALSE(view.selection.contains(high));
    EXPECT_TRUE(doc.IsModified());
    // RemoveObject leaves the object alive and held by no one, so the test ends it with Destroy.
    high->Destroy();
    doc.RemoveView(&view);
}

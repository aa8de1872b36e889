// Drawing into an image through the plan mapping at 100 dpi, where a unit is a pixel. Fonts
// differ between machines, so only a few pixels and stored rectangles are checked.
#include "DrawDoc.h"
#include "DrawObj.h"
#include "FakeView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

using namespace ledrix;
using namespace ledrix::test;

namespace {

class DrawingTest : public EditorTest {
protected:
    // The transform of this mapping is set on every painter, so objects are drawn in logical units
    // with y pointing up.
    const PlanMapping mapping{QSize(200, 200), 100, 100};
    QImage image{200, 200, QImage::Format_RGB32};

    void SetUp() override
    {
        EditorTest::SetUp();
        // Filled after the base SetUp so that every test starts from white, which the white checks
        // and the counts compare against.
        image.fill(Qt::white);
    }
    void draw(CDrawObj &object)
    {
        QPainter painter(&image);
        painter.setTransform(mapping.transform());
        object.Draw(painter);
    }
    // The colour of the pixel of logical point (x, y).
    QColor at(int x, int y) const
    {
        const QPoint p = mapping.LogicalToClient(QPoint(x, y));
        return image.pixelColor(p);
    }
    // Counts exact matches over the whole image; 200 × 200 white means nothing was drawn.
    int countPixels(const QColor &colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
};

const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Owns what makeRect returns, since these objects never join a document.
std::unique_ptr<CDrawRect> shape(ShapeKind kind, PlanRect rect)
{
    return std::unique_ptr<CDrawRect>(makeRect(kind, rect));
}

} // namespace

TEST_F(DrawingTest, LineIsShortenedByHalfItsPenWidth)
{
    auto line = shape(ShapeKind::line, PlanRect{-50, 0, 50, 0});
    line->pen = LogPen{PenSolid, 9, 9, rgb(0, 0, 255)};
    draw(*line);
    // Drawn from (-45, 5) to (46, -4); the round ends reach 4.5 units beyond those points,
    // so the ink ends near the stored end points and never beyond them.
    EXPECT_EQ(at(-47, 3), kBlue);
    EXPECT_EQ(at(44, -3), kBlue);
    EXPECT_EQ(at(0, 0), kBlue);
    EXPECT_EQ(at(-52, 0), kWhite);
    EXPECT_EQ(at(-52, 5), kWhite);
    EXPECT_EQ(at(52, 0), kWhite);
    EXPECT_EQ(at(52, -4), kWhite);

    // A width-1 line drawn higher up inks all the way to x -49 and 49, one unit short of its
    // stored ends, and nothing beyond them.
    image.fill(Qt::white);
    line->pen.widthX = line->pen.widthY = 1;
    line->position = PlanRect{-50, 20, 50, 20};
    draw(*line);
    EXPECT_EQ(at(-49, 21), kBlue);
    EXPECT_EQ(at(49, 20), kBlue);
    EXPECT_EQ(at(-52, 21), kWhite);
}

TEST_F(DrawingTest, FillAndOutlineFollowTheirFlags)
{
    auto rect = shape(ShapeKind::rectangle, PlanRect{-50, 50, 50, -50});
    rect->brush = LogBrush{BrushSolid, rgb(255, 0, 0), 0};
    rect->pen = LogPen{PenInsideFrame, 5, 5, rgb(0, 0, 255)};
    draw(*rect);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(-48, 0), kBlue) << "the outline lies inside the rectangle";
    EXPECT_EQ(at(0, 49), kBlue);
    EXPECT_EQ(at(-51, 0), kWhite);
    EXPECT_EQ(at(0, 51), kWhite);

    image.fill(Qt::white);
    rect->useBrush = 0;
    draw(*rect);
    EXPECT_EQ(at(0, 0), kWhite) << "no fill";
    EXPECT_EQ(at(-48, 0), kBlue);

    image.fill(Qt::white);
    rect->useBrush = 1;
    rect->usePen = 0;
    draw(*rect);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(-48, 0), kRed) << "no outline";

    // (-50, 50) is the box's corner, which both the ellipse and the rounded rectangle, with its
    // default roundness of 16, leave out.
    for (ShapeKind kind : {ShapeKind::ellipse, ShapeKind::roundRectangle}) {
        image.fill(Qt::white);
        auto round = shape(kind, PlanRect{-50, 50, 50, -50});
        round->brush = rect->brush;
        round->pen = rect->pen;
        draw(*round);
        EXPECT_EQ(at(0, 0), kRed) << int(kind);
        EXPECT_EQ(at(-48, 0), kBlue) << int(kind);
        EXPECT_EQ(at(-50, 50), kWhite) << int(kind) << ": the corner is cut";
        EXPECT_EQ(at(-50, 0), kBlue) << int(kind);
        round->usePen = 0;
        round->useBrush = 0;
        image.fill(Qt::white);
        draw(*round);
        // With neither flag set, nothing is drawn at all.
        EXPECT_EQ(countPixels(kWhite), 200 * 200) << int(kind);
    }

    // Polygons: alternate fill, outline by its flag.
    CDrawPoly poly(PlanRect{});
    for (QPoint p : {QPoint(-50, -50), QPoint(50, -50), QPoint(0, 50)})
        poly.AddPoint(p, nullptr);
    poly.pen = LogPen{PenSolid, 3, 3, rgb(0, 0, 255)};
    poly.brush = rect->brush;
    image.fill(Qt::white);
    draw(poly);
    EXPECT_EQ(at(0, 0), kWhite) << "polygons start unfilled";
    EXPECT_EQ(at(0, -50), kBlue);
    poly.useBrush = 1;
    // Drawn over the earlier image without clearing it; only the fill needs to show.
    draw(poly);
    EXPECT_EQ(at(0, 0), kRed);
}

TEST_F(DrawingTest, ToolsThatCannotBeMadeSkipTheObject)
{
    auto rect = shape(ShapeKind::rectangle, PlanRect{-50, 50, 50, -50});
    // Each tool that cannot be made leaves the whole object out, so the centre stays white. This
    // holds for an unknown pen style, a pattern brush, hatch 99 and the smallest font height
    // alike.
    rect->pen.style = 42;
    draw(*rect);
    EXPECT_EQ(at(0, 0), kWhite);
    rect->pen = defaultPen();
    rect->brush.style = 3;   // a pattern brush: its bitmap handle means nothing once stored
    draw(*rect);
    EXPECT_EQ(at(0, 0), kWhite);
    rect->brush = LogBrush{BrushHatched, 0, 99};
    draw(*rect);
    EXPECT_EQ(at(0, 0), kWhite);
    rect->brush = defaultBrush();
    rect->font.height = std::numeric_limits<std::int32_t>::min();
    draw(*rect);
    EXPECT_EQ(at(0, 0), kWhite);
    rect->font = defaultFont();
    draw(*rect);
    // Once the default tools are restored, the default grey fill shows, which proves the earlier
    // blanks came from the tools alone.
    EXPECT_EQ(at(0, 0), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(DrawingTest, TextIsAnchoredAndFollowsWhatWasDrawn)
{
    EditorContext::current().PendingText = QStringLiteral("Exit");
    // A zero-size rectangle: Draw measures the text and stores the rectangle it needs, keeping
    // (right, bottom) at (-20, 30).
    auto label = shape(ShapeKind::text, PlanRect{-20, 30, -20, 30});
    label->textColour = rgb(0, 0, 255);
    draw(*label);
    const PlanRect first = label->position;
    EXPECT_GT(first.left, first.right) << "left > right for text drawn left to right";
    EXPECT_LT(first.top, first.bottom);
    EXPECT_EQ(first.right, -20) << "anchored at (right, bottom)";
    EXPECT_EQ(first.bottom, 30);
    draw(*label);
    EXPECT_EQ(label->position, first) << "a second drawing keeps the rectangle";
    EXPECT_GT(countPixels(kBlue), 0);

    // Upright: the same text drawn by a plain painter at the same corner gives the same image.
    image.fill(Qt::white);
    label->useBrush = 0;
    draw(*label);
    QImage plain(image.size(), image.format());
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        painter.setFont(*makeFont(label->font, 1, 1));
        painter.setPen(kBlue);
        const QPoint corner = mapping.LogicalToClient(QPoint(-20, 30));
        // The reference painter uses the same font, pen and wrap flags and starts at the client
        // point of the anchor (-20, 30).
        painter.drawText(QRect(corner, QSize(first.left - first.right + 40, first.bottom - first.top)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text);
    }
    EXPECT_EQ(image, plain);
    label->useBrush = 1;

    // Filled: an opaque background in the brush colour; unfilled: none.
    label->brush.colour = rgb(255, 0, 0);
    // Drawn over the unfilled image without clearing it, so only the added red background is
    // counted.
    draw(*label);
    EXPECT_GT(countPixels(kRed), 0);
    image.fill(Qt::white);
    label->useBrush = 0;
    draw(*label);
    EXPECT_EQ(countPixels(kRed), 0);
}

TEST_F(DrawingTest, WrappedTextWidensUntilItFits)
{
    // Short words: each drawing makes room for at least one more on a line.
    EditorContext::current().PendingText = QStringLiteral("up to the top of it");
    auto label = shape(ShapeKind::text, PlanRect{-90, 90, -90, 90});
    draw(*label);
    // The height of one line in the object's own font, used to tell one line of text from wrapped
    // text.
    const int oneLine = QFontMetrics(*makeFont(label->font, 1, 1)).height();
    EXPECT_GT(label->position.bottom - label->position.top, oneLine) << "wrapped at first";
    int width = label->position.left - label->position.right;
    int rounds = 0;
    // Each pass redraws and reads the new width. Across the passes the width never shrinks and
    // grows by at most 40 units each time, and the loop stops once position no longer changes or
    // after 40 passes.
    for (PlanRect last; rounds < 40 && last != label->position; ++rounds) {
        last = label->position;
        image.fill(Qt::white);
        draw(*label);
        EXPECT_GE(label->position.left - label->position.right, width);
        EXPECT_LE(label->position.left - label->position.right, width + 40);
        width = label->position.left - label->position.right;
    }
    EXPECT_LT(rounds, 40) << "it settles";
    EXPECT_LT(label->position.bottom - label->position.top, 2 * oneLine) << "on one line at last";
    // However much the width grows, the anchor (right, bottom) stays at (-90, 90).
    EXPECT_EQ(label->position.right, -90);
    EXPECT_EQ(label->position.bottom, 90);
}

TEST_F(DrawingTest, SelectionHandlesInvert)
{
    auto rect = shape(ShapeKind::rectangle, PlanRect{-50, 50, 50, -50});
    // With no fill and no outline, only the selection handles can change the image.
    rect->useBrush = rect->usePen = 0;
    QPainter painter(&image);
    painter.setTransform(mapping.transform());
    // The normal state draws no handles.
    rect->DrawSelection(painter, SelectionState::normal);
    painter.end();
    EXPECT_EQ(countPixels(kWhite), 200 * 200);

    for (SelectionState state : {SelectionState::selected, SelectionState::active}) {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setTransform(mapping.transform());
        rect->DrawSelection(painter, state);
        painter.end();
        EXPECT_EQ(countPixels(kBlack), 8 * 25) << "a 5 x 5 square per handle";
        // The square's corner is the handle minus (3, 3) in logical units.
        // In y-up units the pixel of logical (x, y) spans y - 1 to y, so the square's pixels
        // are x - 3 to x + 1 and y - 2 to y + 2 around handle (x, y).
        EXPECT_EQ(at(-50, 50), kBlack);
        EXPECT_EQ(at(-53, 48), kBlack);
        EXPECT_EQ(at(-49, 52), kBlack);
        EXPECT_EQ(at(-48, 50), kWhite);
        EXPECT_EQ(at(-54, 50), kWhite);
        EXPECT_EQ(at(-50, 53), kWhite);
        EXPECT_EQ(at(-50, 47), kWhite);
        EXPECT_EQ(at(0, 50), kBlack);
    }
    // Inverting again restores.
    painter.begin(&image);
    painter.setTransform(mapping.transform());
    rect->DrawSelection(painter, SelectionState::selected);
    painter.end();
    EXPECT_EQ(countPixels(kWhite), 200 * 200);
}

TEST_F(DrawingTest, DocumentDrawsHandlesOnlyInTheActiveView)
{
    CDrawDoc doc;
    FakeView view;
    auto *rect = makeRect(ShapeKind::rectangle, PlanRect{-50, 50, 50, -50});
    rect->useBrush = 0;
    rect->pen.colour = rgb(255, 0, 0);
    doc.AddObject(rect);
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(mapping.transform());
        doc.DrawObjects(painter, &view);
    };
    paint();
    EXPECT_EQ(at(-50, 50), kRed);
    // Selecting the rectangle in the view makes DrawObjects draw its handles over the red outline.
    view.selection.insert(rect);
    paint();
    EXPECT_NE(at(-50, 50), kRed) << "inverted by the handle";
    EXPECT_EQ(at(-52, 49), kBlack);
    // An inactive view gets no handles, so the pixel just outside the outline at (-52, 49) stays
    // white.
    view.active = false;
    paint();
    EXPECT_EQ(at(-52, 49), kWhite);
}

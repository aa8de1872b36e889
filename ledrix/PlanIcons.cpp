/*
 * Paints the program's icons in code. Each command picture is a lambda that draws in a 16 x 16
 * box. render scales that box onto a transparent pixmap of a given logical size and device pixel
 * ratio. The icon builders collect several sizes and ratios into one QIcon, and Qt picks the
 * closest pixmap. aboutPicture does not use the box: it draws in proportion to the width and
 * height it is given.
 */
#include "PlanIcons.h"

#include "PlanCommands.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace ledrix {

namespace {

using Drawing = std::function<void(QPainter &)>;

// The shared palette; the drawings also take shades from it through lighter() and darker().
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 90, 170);
const QColor kYellow(236, 196, 80);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 140, 60);

// Draws at `size` x `size` logical pixels and `ratio` device pixels each; the drawing is given
// in a 16 x 16 box.
QPixmap render(const Drawing &draw, int size, qreal ratio)
{
    // The physical size is the logical size times the ratio: size 16 at ratio 2.0 gives 32 x 32
    // device pixels. setDevicePixelRatio lets the painter keep working in logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined contents, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit box onto the logical size. At size 32 the factor is 2, so the point (8, 8)
    // lands at (16, 16), and the ratio then doubles it again in device pixels.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

QIcon iconOf(const Drawing &draw)
{
    QIcon icon;
    // Four pixmaps in all: 16 and 32 logical pixels, each at ratio 1.0 and 2.0.
    for (int size : {16, 32}) {
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(render(draw, size, ratio));
    }
    return icon;
}

// Miter joins keep the corners of rectangles and polygons sharp; the default width is one box
// unit.
QPen pen(const QColor &c, qreal w = 1.0)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// A sheet with its top-right corner cut off by 3 units. Half-unit coordinates such as 1.5 centre a
// 1-unit line on a pixel row at 16 px, so the line covers whole pixels.
void page(QPainter &p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    // These two lines draw the fold at the cut corner: down from the cut, then across to the right
    // edge.
    p.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
    p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
}

// The back with its tab is painted first and the lighter front flap over it. Reversing the order
// would hide the front.
void folder(QPainter &p)
{
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(13.5, 5);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(pen(kInk.lighter(130)));
    p.setBrush(kYellow.darker(115));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4, 7.5);
    front.lineTo(15, 7.5);
    front.lineTo(13.5, 13.5);
    front.closeSubpath();
    // The front keeps the pen set for the back and changes only the fill.
    p.setBrush(kYellow);
    p.drawPath(front);
}

// Two diagonals crossing at `centre`, each reaching `half` units from it along both axes, drawn
// with a 2-unit pen.
void cross(QPainter &p, QPointF centre, qreal half, const QColor &colour)
{
    p.setPen(pen(colour, 2));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// Returns an empty std::function for a command with no picture; commandIcon tests for that.
Drawing drawingOf(int id)
{
    switch (id) {
    case ID_NEW_PROJECT:
        return [](QPainter &p) {
            page(p, QRectF(2.5, 1.5, 10, 13));
            p.setPen(pen(kBlue));
            for (qreal y : {6.5, 9.0, 11.5})
                p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
        };
    case ID_OPEN_PROJECT:
        return [](QPainter &p) { folder(p); };
    case ID_SAVE_PROJECT:
        return [](QPainter &p) {
            p.setPen(pen(kInk));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4, 1.5, 8, 5));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(4, 9.5, 8, 5));
            // fillRect ignores the pen, so this small dark block has no outline.
            p.fillRect(QRectF(9, 2.5, 2, 3), kInk);
        };
    case ID_CLOSE_PROJECT:
        return [](QPainter &p) {
            folder(p);
            cross(p, QPointF(11, 10.5), 3, kRed);
        };
    case ID_EDIT_CUT:
        return [](QPainter &p) {
            p.setPen(pen(kInk, 1.2));
            p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
            p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
            // The brush is cleared so the two rings are drawn hollow.
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(kRed, 1.4));
            p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
            p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
        };
    case ID_EDIT_COPY:
        return [](QPainter &p) {
            page(p, QRectF(1.5, 1.5, 8, 10));
            page(p, QRectF(6.5, 4.5, 8, 10));
        };
    case ID_EDIT_PASTE:
        return [](QPainter &p) {
            p.setPen(pen(kInk));
            p.setBrush(QColor(170, 120, 60));
            p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(4, 1.5, 5, 2.5));
            page(p, QRectF(7.5, 6.5, 7, 8));
        };
    case ID_DRAW_SELECT:
        return [](QPainter &p) {
            // The pointer is seven corners, filled with ink and outlined with a white pen.
            const QPointF arrow[] = {{4, 1.5},  {4, 13},   {6.8, 10.3}, {8.8, 14.5},
                                     {10.6, 13.7}, {8.6, 9.6}, {12.3, 9.6}};
            p.setPen(pen(kPaper, 1));
            p.setBrush(kInk);
            p.drawPolygon(arrow, 7);
        };
    case ID_DRAW_LINE:
        return [](QPainter &p) {
            p.setPen(pen(kInk, 1.5));
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        };
    case ID_DRAW_RECT:
        return [](QPainter &p) {
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1.5, 3.5, 13, 9));
        };
    case ID_DRAW_ROUNDRECT:
        return [](QPainter &p) {
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 3.5, 3.5);
        };
    case ID_DRAW_ELLIPSE:
        return [](QPainter &p) {
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        };
    case ID_DRAW_POLYGON:
        return [](QPainter &p) {
            const QPointF corners[] = {{2, 6}, {7, 1.5}, {14, 4}, {12, 14}, {5, 12}};
            p.setPen(pen(kInk));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(corners, 5);
        };
    case ID_DRAW_TEXT:
        return [](QPainter &p) {
            // A serif capital A.
            p.setPen(pen(kInk, 1.6));
            p.drawLine(QPointF(3, 14), QPointF(8, 2));
            p.drawLine(QPointF(8, 2), QPointF(13, 14));
            p.drawLine(QPointF(5, 10), QPointF(11, 10));
            p.setPen(pen(kInk, 1.2));
            p.drawLine(QPointF(1.5, 14.2), QPointF(5, 14.2));
            p.drawLine(QPointF(11, 14.2), QPointF(14.5, 14.2));
        };
    case ID_DRAW_OBJECTS:
        return [](QPainter &p) {
            // A detector: a round symbol with its base.
            p.setPen(pen(kInk));
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.setBrush(kRed);
            p.drawEllipse(QPointF(8, 8), 3, 3);
            p.setPen(pen(kInk, 1));
            // Four ticks, at 45, 135, 225 and 315 degrees. save and restore undo each translate
            // and rotate, so the rotations do not add up.
            for (int i = 0; i < 4; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(45 + 90 * i);
                p.drawLine(QPointF(3.5, 0), QPointF(5.5, 0));
                p.restore();
            }
        };
    case ID_GO_UP:
        return [](QPainter &p) {
            const QPointF arrow[] = {{8, 1.5}, {14, 8}, {10.5, 8}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8}, {2, 8}};
            p.setPen(pen(kGreen.darker(140)));
            p.setBrush(kGreen);
            p.drawPolygon(arrow, 7);
        };
    case ID_GO_HOME:
        return [](QPainter &p) {
            const QPointF roof[] = {{1, 8}, {8, 1.5}, {15, 8}};
            p.setPen(pen(kInk));
            p.setBrush(QColor(240, 230, 200));
            p.drawRect(QRectF(3.5, 7.5, 9, 7));
            p.setBrush(kRed);
            p.drawPolygon(roof, 3);
            p.setBrush(QColor(120, 80, 40));
            p.drawRect(QRectF(6.5, 10.5, 3, 4));
        };
    case ID_VIEW_TREE:
        return [](QPainter &p) {
            p.setPen(pen(kInk));
            p.drawLine(QPointF(4, 5), QPointF(4, 12.5));
            p.drawLine(QPointF(4, 8.5), QPointF(9, 8.5));
            p.drawLine(QPointF(4, 12.5), QPointF(9, 12.5));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 5, 4));
            p.setBrush(kYellow);
            p.drawRect(QRectF(8.5, 6.5, 6, 4));
            p.drawRect(QRectF(8.5, 10.5, 6, 4));
        };
    case ID_FILE_PRINT:
        return [](QPainter &p) {
            page(p, QRectF(4.5, 1.5, 7, 6));
            p.setPen(pen(kInk));
            p.setBrush(QColor(190, 190, 190));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            p.fillRect(QRectF(11.5, 8, 1.5, 1.5), kGreen);
        };
    case ID_APP_ABOUT:
        return [](QPainter &p) {
            p.setPen(pen(kBlue.darker(130)));
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.setPen(Qt::NoPen);
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(8, 4.8), 1.2, 1.2);
            p.drawRect(QRectF(7, 6.8, 2, 5.5));
        };
    // Commands without a drawing fall here.
    default:
        return {};
    }
}

// A plan on blue paper with a device symbol.
void drawProgramIcon(QPainter &p)
{
    // A rounded frame on light blue paper, with a plan outline, two walls and two red device dots
    // inside.
    p.setPen(pen(kBlue.darker(150)));
    p.setBrush(QColor(220, 232, 250));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
    p.setPen(pen(kBlue, 0.6));
    p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 2.5));
    p.drawLine(QPointF(13.5, 2.5), QPointF(13.5, 13.5));
    p.drawLine(QPointF(13.5, 13.5), QPointF(2.5, 13.5));
    p.drawLine(QPointF(2.5, 13.5), QPointF(2.5, 2.5));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 9));
    p.drawLine(QPointF(2.5, 9), QPointF(11, 9));
    p.setPen(pen(kInk, 0.8));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(5.3, 5.7), 1.8, 1.8);
    p.drawEllipse(QPointF(10.8, 11.3), 1.4, 1.4);
}

// A sheet with a floor plan on it.
void drawPlanSheet(QPainter &p)
{
    page(p, QRectF(1.5, 1.5, 13, 13));
    p.setPen(pen(kBlue, 0.9));
    p.drawRect(QRectF(3.5, 5, 8, 7.5));
    p.drawLine(QPointF(7.5, 5), QPointF(7.5, 9.5));
    p.drawLine(QPointF(3.5, 9.5), QPointF(6, 9.5));
    p.setPen(pen(kInk, 0.6));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(9.6, 7.1), 1.1, 1.1);
}

// A dashed tile with a question mark: the device is there, its picture is not.
void drawMissingSymbol(QPainter &p)
{
    // A dash pattern is measured in pen widths, so at width 0.8 the pattern 2.0, 1.5 gives dashes
    // of 1.6 units and gaps of 1.2 units.
    QPen dashed = pen(QColor(110, 110, 110), 0.8);
    dashed.setDashPattern({2.0, 1.5});
    p.setPen(dashed);
    p.setBrush(QColor(238, 238, 238));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
    QFont font = p.font();
    // The pixel size is in box units and scales with the painter, so the "?" is 11 units tall in a
    // 14-unit tile at any icon size.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kRed);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

// Only a 16-pixel size, at two ratios.
QIcon planTreeIcon()
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(render(drawPlanSheet, 16, ratio));
    return icon;
}

// The caller chooses the logical size; the tile still fills it, because render scales the box to
// `size`.
QIcon missingSymbolIcon(int size)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(render(drawMissingSymbol, size, ratio));
    return icon;
}

QIcon commandIcon(int commandId)
{
    const Drawing draw = drawingOf(commandId);
    // Commands without a drawing get a null QIcon.
    return draw ? iconOf(draw) : QIcon();
}

QIcon programIcon()
{
    QIcon icon;
    // Eight pixmaps: four logical sizes, each at ratio 1.0 and 2.0.
    for (int size : {16, 32, 48, 64}) {
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(render(drawProgramIcon, size, ratio));
    }
    return icon;
}

QPixmap aboutPicture(int width, int height, qreal ratio)
{
    // The pixmap is not cleared, because the sky gradient fills all of it just below.
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient in logical coordinates, dark at the top and lighter at `height`.
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(28, 58, 110));
    sky.setColorAt(1, QColor(60, 110, 180));
    p.fillRect(QRectF(0, 0, width, height), sky);
    // A floor plan: outer wall, rooms, doors and a few devices.
    const QRectF plan(width * 0.08, height * 0.15, width * 0.84, height * 0.7);
    p.setPen(QPen(QColor(230, 238, 250), 2.5));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRect(plan);
    p.setPen(QPen(QColor(230, 238, 250), 1.5));
    // Two inner walls at 35 % and 68 % of the plan width: 149.6 and 260.5 for that 400 x 200
    // example. The first stops 18 % of the plan height short of the bottom, and the left half wall
    // stops 8 % of the width before it; both gaps read as doors.
    const qreal x1 = plan.left() + plan.width() * 0.35;
    const qreal x2 = plan.left() + plan.width() * 0.68;
    const qreal ym = plan.top() + plan.height() * 0.55;
    p.drawLine(QPointF(x1, plan.top()), QPointF(x1, plan.bottom() - plan.height() * 0.18));
    p.drawLine(QPointF(x2, plan.top() + plan.height() * 0.2), QPointF(x2, plan.bottom()));
    p.drawLine(QPointF(plan.left(), ym), QPointF(x1 - plan.width() * 0.08, ym));
    p.drawLine(QPointF(x2, ym), QPointF(plan.right(), ym));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    // Device positions as fractions of the plan, so they move with the size like the walls.
    const QPointF devices[] = {{plan.left() + plan.width() * 0.17, plan.top() + plan.height() * 0.28},
                               {plan.left() + plan.width() * 0.52, plan.top() + plan.height() * 0.45},
                               {plan.left() + plan.width() * 0.84, plan.top() + plan.height() * 0.28},
                               {plan.left() + plan.width() * 0.84, plan.top() + plan.height() * 0.78},
                               {plan.left() + plan.width() * 0.17, plan.top() + plan.height() * 0.78}};
    // The radius is 5 % of the height but never less than 3, so a height of 200 gives 10, while a
    // height of 40 gives 3 instead of 2.
    const qreal r = std::max(3.0, height * 0.05);
    for (int i = 0; i < 5; ++i) {
        // Device 1 is drawn red with a yellow centre; the others are white with a green centre.
        // Its centre ring has 45 % of the outer radius.
        p.setBrush(i == 1 ? QColor(230, 50, 40) : QColor(250, 250, 250));
        p.drawEllipse(devices[i], r, r);
        p.setBrush(i == 1 ? QColor(255, 200, 60) : QColor(60, 170, 80));
        p.drawEllipse(devices[i], r * 0.45, r * 0.45);
    }
    return pixmap;
}

} // namespace ledrix

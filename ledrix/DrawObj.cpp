/*
 * Drawing objects for a plan editor: a base object holding a position rectangle, pen, brush, font,
 * text and a document link, plus rectangle-like shapes, polygons and embedded items built on it.
 * The base class numbers eight resize handles clockwise from the top-left corner, and subclasses
 * renumber, add or replace them. Each change to an object follows one order: repaint the old area,
 * change the state, repaint the new area, then set the document's modified flag. Drawing maps
 * logical coordinates to whole device pixels and then paints with an identity transform. An
 * embedded item keeps either a PNG picture or an opaque compound storage, and it resizes its
 * object from the picture's physical size.
 */
#include "DrawObj.h"

#include "Dib.h"
#include "DrawDoc.h"
#include "EditorContext.h"
#include "FontDialog.h"
#include "LedrixTexts.h"
#include "LinePropsPage.h"

#include <QApplication>
#include <QBuffer>
#include <QtEndian>
#include <climits>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ledrix {

namespace {

// Device coordinates are kept within a range the rasteriser handles exactly; nothing on a
// plan comes near it.
constexpr double kDeviceLimit = double(1 << 22);

// Narrows a 64-bit result to int by saturating at INT_MIN or INT_MAX rather than wrapping, so
// midpoints and doubled radii computed in qint64 always fit back into plan coordinates.
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Logical to device pixels, rounded as the device would.
class DeviceSpace {
public:
    // Keeps a copy of the painter's transform, so it can still map points after the painter's own
    // transform has been reset.
    explicit DeviceSpace(const QTransform &t) : t_(t) {}
    // Each device coordinate is clamped to ±kDeviceLimit before rounding. For example, under a
    // scale of 2 the point (1.3, -0.8) maps to (2.6, -1.6) and becomes (3, -2).
    QPointF map(double x, double y) const
    {
        const QPointF p = t_.map(QPointF(x, y));
        return {std::round(std::clamp(p.x(), -kDeviceLimit, kDeviceLimit)),
                std::round(std::clamp(p.y(), -kDeviceLimit, kDeviceLimit))};
    }
    // The pixels [x0, x1) x [y0, y1) that the rectangle covers on the device.
    QRectF box(double l, double t, double r, double b) const
    {
        // The corners are sorted after mapping, so the box has a non-negative size even when the
        // transform flips an axis (for example y-up).
        const QPointF a = map(l, t);
        const QPointF c = map(r, b);
        return QRectF(QPointF(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                      QPointF(std::max(a.x(), c.x()), std::max(a.y(), c.y())));
    }
    // The scales read only the diagonal of the transform, and the sign is dropped; any shear or
    // rotation is ignored.
    double scaleX() const { return std::abs(t_.m11()); }
    double scaleY() const { return std::abs(t_.m22()); }
    // A negative m22 means that logical y grows upward on the page, while device y grows downward.
    bool yUp() const { return t_.m22() < 0; }
    bool xRight() const { return t_.m11() >= 0; }

private:
    QTransform t_;
};

// An open, axis-aligned box of logical space.
struct Box {
    // Plan coordinates as doubles, with top below bottom in value once the box comes from openBox.
    double left, top, right, bottom;
    // Written as a negated test so that a NaN edge also counts as empty; an empty box meets
    // nothing.
    bool empty() const { return !(left < right && top < bottom); }
};

// The rectangle is normalized first, so left < right and top < bottom hold whenever the rectangle
// has any area.
Box openBox(const PlanRect &r)
{
    const PlanRect n = r.normalized();
    return {double(n.left), double(n.top), double(n.right), double(n.bottom)};
}

// Whether some point of segment ab lies strictly inside the box.
bool segmentMeetsBox(QPointF a, QPointF b, const Box &box)
{
    // The segment is a + t·(b − a) for t in [0, 1]. Each axis narrows the open parameter interval
    // (lo, hi) where the point lies between that axis's box edges. For example, from (0,0) to
    // (10,0) against the box (2,-1)–(4,1): x gives t in (0.2, 0.4), y is level and inside (-1, 1),
    // so the result is true.
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    auto axis = [&](double start, double delta, double min, double max) {
        // A segment parallel to this axis either lies wholly between the two edges or never does;
        // it cannot only touch an edge.
        if (delta == 0)
            return min < start && start < max;
        double t0 = (min - start) / delta;
        double t1 = (max - start) / delta;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return true;
    };
    if (!axis(a.x(), b.x() - a.x(), box.left, box.right)
        || !axis(a.y(), b.y() - a.y(), box.top, box.bottom))
        return false;
    // The ranges must overlap with a positive length and must also overlap the segment's own range
    // (0, 1), so touching an edge or meeting the box only at an end point counts as no contact.
    return lo < hi && lo < 1 && hi > 0;
}

// Casts a ray from p toward +x and flips the result at each crossed edge. An edge counts only when
// its ends lie on opposite sides of p's y, which keeps a vertex from being counted twice. Callers
// pass at least three points.
bool insideEvenOdd(const std::vector<QPointF> &pts, QPointF p)
{
    bool inside = false;
    const size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &a = pts[i];
        const QPointF &b = pts[j];
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (p.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

// Whether the polygon's region (alternate fill) holds any part of `rect`. Fewer than three
// points, or points all on one line, make no region.
bool polygonMeetsRect(const std::vector<QPointF> &pts, const PlanRect &rect)
{
    if (pts.size() < 3)
        return false;
    const Box box = openBox(rect);
    if (box.empty())
        return false;
    // Builds the polygon's bounding box and, in the same loop, tests whether every point lies on
    // the line through the first two points (a zero cross product).
    double minX = pts[0].x(), maxX = minX, minY = pts[0].y(), maxY = minY;
    bool flat = true;
    for (size_t i = 1; i < pts.size(); ++i) {
        minX = std::min(minX, pts[i].x());
        maxX = std::max(maxX, pts[i].x());
        minY = std::min(minY, pts[i].y());
        maxY = std::max(maxY, pts[i].y());
        if (flat && i >= 2) {
            const QPointF u = pts[1] - pts[0];
            const QPointF v = pts[i] - pts[0];
            flat = u.x() * v.y() - u.y() * v.x() == 0;
        }
    }
    // The polygon's bounds must overlap the box with positive area on both axes; otherwise no part
    // can fall inside.
    if (flat || !(std::max(minX, box.left) < std::min(maxX, box.right))
        || !(std::max(minY, box.top) < std::min(maxY, box.bottom)))
        return false;
    // The closing edge joins the last point back to the first.
    for (size_t i = 0; i < pts.size(); ++i) {
        if (segmentMeetsBox(pts[i], pts[(i + 1) % pts.size()], box))
            return true;
    }
    // No edge enters the box: it lies wholly inside the region or wholly outside.
    return insideEvenOdd(pts, QPointF((box.left + box.right) / 2, (box.top + box.bottom) / 2));
}

// Whether a rectangle with corners rounded by radii (rx, ry) holds any part of `rect`; an
// ellipse is the case of radii of half the size.
bool roundShapeMeetsRect(const PlanRect &shape, double rx, double ry, const PlanRect &rect)
{
    const Box s = openBox(shape);
    const Box q = openBox(rect);
    if (s.empty() || q.empty() || !(std::max(s.left, q.left) < std::min(s.right, q.right))
        || !(std::max(s.top, q.top) < std::min(s.bottom, q.bottom)))
        return false;
    // The half sizes bound the radii, so for an oversized radius the shape becomes the ellipse
    // inscribed in its rectangle.
    const double cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    const double hw = (s.right - s.left) / 2, hh = (s.bottom - s.top) / 2;
    rx = std::min(std::abs(rx), hw);
    ry = std::min(std::abs(ry), hh);
    // With a zero radius the shape is a plain rectangle, and the bounds test above has already
    // settled the answer.
    if (rx <= 0 || ry <= 0)
        return true;
    // The shape shrinks toward its centre, so the point of the box nearest the centre on each
    // axis decides.
    const double x = std::clamp(cx, q.left, q.right);
    const double y = std::clamp(cy, q.top, q.bottom);
    // This gives the distance past the straight part of the shape, scaled by the radius. For
    // example, for an ellipse over 0..100 on both axes (rx = ry = 50) tested against the box
    // 90..100: the nearest point is (90, 90), dx = dy = 40/50 = 0.8, and 0.64 + 0.64 ≥ 1, so the
    // corner box lies outside.
    const double dx = std::max(0.0, std::abs(x - cx) - (hw - rx)) / rx;
    const double dy = std::max(0.0, std::abs(y - cy) - (hh - ry)) / ry;
    return dx * dx + dy * dy < 1;
}

// Only the three closed shapes are drawn here. Lines and text have their own paths in
// CDrawRect::Draw, and the default case draws nothing.
void drawShape(QPainter &painter, ShapeKind kind, const QRectF &box, QPointF radii)
{
    switch (kind) {
    case ShapeKind::rectangle: painter.drawRect(box); break;
    case ShapeKind::roundRectangle: painter.drawRoundedRect(box, radii.x(), radii.y()); break;
    case ShapeKind::ellipse: painter.drawEllipse(box); break;
    default: break;
    }
}

// Qt lists its hatch brush styles as one contiguous run from HorPattern to DiagCrossPattern.
bool isHatched(const QBrush &brush)
{
    return brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern;
}

} // namespace

// The styles a new object starts with. Clone and copyStyleTo carry an object's current styles over
// afterwards.
LogPen defaultPen()
{
    return LogPen{PenInsideFrame, 1, 1, 0};
}

LogBrush defaultBrush()
{
    return LogBrush{BrushSolid, 0xC0C0C0, 0};
}

LogFont defaultFont()
{
    LogFont f;
    f.height = 16;
    f.width = 7;
    f.weight = 700;
    f.outPrecision = 1;
    f.clipPrecision = 2;
    f.quality = 2;
    f.pitchAndFamily = 0x22;
    f.setFace(QStringLiteral("System"));
    return f;
}

// ---------------------------------------------------------------------------------------
// CDrawObj

CDrawObj::CDrawObj(const PlanRect &rect)
    : text(EditorContext::current().PendingText),
      position(rect),
      usePen(1),
      pen(defaultPen()),
      useBrush(1),
      brush(defaultBrush()),
      useFont(1),
      font(defaultFont())
{
}

// Handles are numbered from 1. HitTest, DrawSelection and DragHandleTo all loop from 1 up to this
// count.
int CDrawObj::HandleCount() const
{
    return 8;
}

// Handles 1–8 run clockwise: top-left, top-middle, top-right, right-middle, bottom-right,
// bottom-middle, bottom-left, left-middle. Any other number falls back to the top-left corner.
QPoint CDrawObj::HandlePoint(int n) const
{
    const PlanRect &p = position;
    // The midpoint is computed in 64 bits, because right − left can overflow int when the edges
    // lie at opposite extremes.
    const int xc = clampToInt(p.left + (qint64(p.right) - p.left) / 2);
    const int yc = clampToInt(p.top + (qint64(p.bottom) - p.top) / 2);
    switch (n) {
    case 2: return {xc, p.top};
    case 3: return {p.right, p.top};
    case 4: return {p.right, yc};
    case 5: return {p.right, p.bottom};
    case 6: return {xc, p.bottom};
    case 7: return {p.left, p.bottom};
    case 8: return {p.left, yc};
    default: return {p.left, p.top};
    }
}

// Opposite handles share a cursor: the corners 1 and 5 take the forward diagonal, and 3 and 7 take
// the backward one.
Qt::CursorShape CDrawObj::HandleCursor(int n) const
{
    switch (n) {
    case 2:
    case 6: return Qt::SizeVerCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 4:
    case 8: return Qt::SizeHorCursor;
    default: return Qt::SizeFDiagCursor;
    }
}

// The three setters invalidate every view of the document and then mark it modified; with no
// document they only change the field.
void CDrawObj::SetLineColour(Colorref colour)
{
    pen.colour = colour;
    Invalidate();
    markModified();
}

void CDrawObj::SetFillColour(Colorref colour)
{
    brush.colour = colour;
    Invalidate();
    markModified();
}

void CDrawObj::SetTextFont(const LogFont &newFont, Colorref colour)
{
    font = newFont;
    textColour = colour;
    Invalidate();
    markModified();
}

// The base object draws nothing; each subclass paints its own content.
void CDrawObj::Draw(QPainter &)
{
}

// Handles are drawn by inverting the pixels beneath them, so drawing them a second time restores
// the screen.
void CDrawObj::DrawSelection(QPainter &painter, SelectionState state)
{
    if (state == SelectionState::normal)
        return;
    // The transform must be captured before resetTransform, which would otherwise leave the handle
    // squares mapped by the identity.
    const DeviceSpace device(painter.transform());
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (int n = 1; n <= HandleCount(); ++n) {
        const QPoint h = HandlePoint(n);
        // The square covers five logical units around the handle: three before it and two after
        // it.
        const QRectF square = device.box(h.x() - 3.0, h.y() - 3.0, h.x() + 2.0, h.y() + 2.0);
        painter.fillRect(square, Qt::black);
    }
    painter.restore();
}

// Any subclass that overrides HandlePoint or DragHandleTo still resizes through here, unless it
// overrides MoveTo as well.
void CDrawObj::MoveTo(const PlanRect &rect, PlanViewInterface *view)
{
    // An unchanged rectangle returns before any repaint, so the modified flag is left untouched.
    if (rect == position)
        return;
    repaint(view);
    position = rect;
    repaint(view);
    markModified();
}

int CDrawObj::HitTest(QPoint point, PlanViewInterface *view)
{
    // HandleRect needs a view to map between client and logical coordinates; with no view, nothing
    // is hit.
    if (!view)
        return 0;
    const int count = HandleCount();
    for (int n = 1; n <= count; ++n) {
        const PlanRect r = HandleRect(n, view);
        // x is tested half-open from left, and y half-open downward from top, so a match needs a
        // handle rectangle whose top holds the larger y. Handles are tried in order, and the
        // lowest number wins where handles overlap.
        if (point.x() >= r.left && point.x() < r.right && point.y() <= r.top && point.y() > r.bottom)
            return n;
    }
    return 0;
}

bool CDrawObj::Intersects(const PlanRect &rect)
{
    return PlanRect::overlap(rect.normalized(), position.normalized());
}

// Each handle sets the one or two edges that it sits on. The rectangle may become inverted, and it
// is stored that way.
void CDrawObj::DragHandleTo(int n, QPoint point, PlanViewInterface *view)
{
    PlanRect r = position;
    switch (n) {
    case 2: r.top = point.y(); break;
    case 3: r.right = point.x(); r.top = point.y(); break;
    case 4: r.right = point.x(); break;
    case 5: r.right = point.x(); r.bottom = point.y(); break;
    case 6: r.bottom = point.y(); break;
    case 7: r.left = point.x(); r.bottom = point.y(); break;
    case 8: r.left = point.x(); break;
    // Handle 1 and any unknown number move the top-left corner.
    default: r.left = point.x(); r.top = point.y(); break;
    }
    MoveTo(r, view);
}

void CDrawObj::OpenObject(PlanViewInterface *)
{
    EditProperties();
}

void CDrawObj::EditProperties()
{
    QWidget *owner = QApplication::activeWindow();
    // Text objects get the font dialog, and all other kinds get the line properties sheet.
    // Cancelling either one leaves the object untouched.
    if (kind == std::int32_t(ShapeKind::text)) {
        LogFont chosen = font;
        Colorref colour = 0;   // the choice starts at black, whatever the text's colour
        if (!FontDialog::choose(owner, chosen, colour))
            return;
        SetTextFont(chosen, colour);
        // SetTextFont has already marked the document modified; this also forces a full refresh of
        // every view, not only of the object.
        if (document) {
            document->UpdateAllViews(nullptr, HintAll);
            document->SetModifiedFlag();
        }
        return;
    }
    // Only fill on/off and the pen width pass through the sheet, by way of linePropsOf and
    // applyLineProps.
    LineProps props = linePropsOf(*this);
    if (!CLinePropsPage::editInSheet(owner, props))
        return;
    applyLineProps(*this, props);
}

// The copy is a fresh object at the same position with the same styles and text. It is added to
// doc only when doc is given.
CDrawObj *CDrawObj::Clone(CDrawDoc *doc)
{
    auto *copy = new CDrawObj(position);
    copyStyleTo(*copy);
    if (doc)
        doc->AddObject(copy);
    return copy;
}

// Deletes the object itself, so it must have been created with new, and no pointer to it may be
// used afterwards.
void CDrawObj::Destroy()
{
    delete this;
}

// HintObject together with this pointer lets each view redraw only this object.
void CDrawObj::Invalidate()
{
    if (document)
        document->UpdateAllViews(nullptr, HintObject, this);
}

// Builds a six-pixel square around the handle in client coordinates and maps it back to logical
// units, so handles keep the same screen size at any zoom. view must not be null.
PlanRect CDrawObj::HandleRect(int n, PlanViewInterface *view) const
{
    const PlanMapping &mapping = view->mapping();
    const QPoint c = mapping.LogicalToClient(HandlePoint(n));
    return mapping.ClientToLogical(PlanRect{c.x() - 3, c.y() - 3, c.x() + 3, c.y() + 3});
}

// With no document, changes are kept on the object only.
void CDrawObj::markModified()
{
    if (document)
        document->SetModifiedFlag();
}

// A given view repaints only itself; without a view, every view of the document is told through
// Invalidate.
void CDrawObj::repaint(PlanViewInterface *view)
{
    if (view)
        view->InvalidateObj(this);
    else
        Invalidate();
}

// Copies every style field and the text, but not the position, the kind or the document.
void CDrawObj::copyStyleTo(CDrawObj &copy) const
{
    copy.usePen = usePen;
    copy.pen = pen;
    copy.useBrush = useBrush;
    copy.brush = brush;
    copy.useFont = useFont;
    copy.font = font;
    copy.textColour = textColour;
    copy.text = text;
}

// ---------------------------------------------------------------------------------------
// CDrawRect

CDrawRect::CDrawRect(const PlanRect &rect) : CDrawObj(rect), roundness(16, 16)
{
    // Every new instance starts as a plain rectangle; kind is set afterwards to choose another
    // shape.
    kind = std::int32_t(ShapeKind::rectangle);
}

// A line has only its two end points. A rounded rectangle gets a ninth handle that sets its corner
// radii.
int CDrawRect::HandleCount() const
{
    switch (shape()) {
    case ShapeKind::line: return 2;
    case ShapeKind::roundRectangle: return 9;
    default: return CDrawObj::HandleCount();
    }
}

QPoint CDrawRect::HandlePoint(int n) const
{
    // A line's second handle is its end point (right, bottom), which the base class numbers 5.
    if (shape() == ShapeKind::line && n == 2)
        n = 5;
    // The roundness handle sits half the roundness in from the bottom-right corner. For example, a
    // rectangle over 0..100 with roundness (16, 16) puts it at (92, 92).
    if (shape() == ShapeKind::roundRectangle && n == 9) {
        const PlanRect r = position.normalized();
        return {r.right - roundness.x() / 2, r.bottom - roundness.y() / 2};
    }
    return CDrawObj::HandlePoint(n);
}

Qt::CursorShape CDrawRect::HandleCursor(int n) const
{
    if (shape() == ShapeKind::line && n == 2)
        n = 5;
    if (shape() == ShapeKind::roundRectangle && n == 9)
        return Qt::SizeAllCursor;
    return CDrawObj::HandleCursor(n);
}

// All three tools are built first. If any of them cannot be made, nothing is drawn at all, even
// when that tool is switched off.
void CDrawRect::Draw(QPainter &painter)
{
    const QTransform mapping = painter.transform();
    const DeviceSpace device(mapping);
    const std::optional<QBrush> madeBrush = makeBrush(brush);
    const std::optional<QPen> madePen = makePen(pen, device.scaleX());
    const std::optional<QFont> madeFont = makeFont(font, device.scaleX(), device.scaleY());
    if (!madeBrush || !madePen || !madeFont)
        return;

    painter.save();
    // Device pixels from here on, so that text stays upright under the y-up mapping.
    painter.resetTransform();
    // Switched-off tools become NoBrush or NoPen, and a switched-off font falls back to the
    // application font.
    const QBrush fill = useBrush ? *madeBrush : QBrush(Qt::NoBrush);
    const QPen outline = usePen ? *madePen : QPen(Qt::NoPen);
    painter.setFont(useFont ? *madeFont : QGuiApplication::font());
    // A hatched fill is drawn over an opaque white background, so the gaps between the hatch lines
    // come out white rather than clear.
    if (isHatched(fill)) {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
    }

    const PlanRect &p = position;
    switch (shape()) {
    case ShapeKind::rectangle:
    case ShapeKind::roundRectangle:
    case ShapeKind::ellipse: {
        // The radii are half the roundness, in device pixels.
        const QRectF box = device.box(p.left, p.top, p.right, p.bottom);
        // The interior is filled first with no pen, and the outline is then drawn on top without a
        // brush.
        QPointF radii(std::abs(roundness.x()) * device.scaleX() / 2,
                      std::abs(roundness.y()) * device.scaleY() / 2);
        if (fill.style() != Qt::NoBrush) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            drawShape(painter, shape(), box, radii);
        }
        if (outline.style() != Qt::NoPen) {
            // An inside-frame pen keeps its whole width within the shape; others are centred
            // on the edge pixels.
            const double wanted = pen.style == PenInsideFrame ? outline.widthF() / 2 : 0.5;
            // The inset is capped at half the box size so the outline box never inverts. For
            // example, an inside-frame pen 4 pixels wide is inset by 2; other pens use 0.5, which
            // puts a 1-pixel line on the box's edge pixels. The radii shrink by the same amount so
            // the corners stay concentric.
            const double inset = std::min({wanted, box.width() / 2, box.height() / 2});
            radii = QPointF(std::max(0.0, radii.x() - inset), std::max(0.0, radii.y() - inset));
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            drawShape(painter, shape(), box.adjusted(inset, inset, -inset, -inset), radii);
        }
        break;
    }
    case ShapeKind::line: {
        // Shortened by half the pen width at each end, since the pen's round ends reach that
        // far beyond the end points.
        const qint64 wy = pen.widthY;
        // The two shortenings add up to exactly the pen width, with the extra odd unit taken at
        // the start. For example, with wy = 3 and t < b, t moves by 2 and b by 1.
        const qint64 wx = pen.widthX;
        qint64 t = p.top, b = p.bottom, l = p.left, r = p.right;
        // The start moves toward the end, whichever of the two coordinates is larger.
        if (t > b) {
            t -= wy / 2;
            b += (wy + 1) / 2;
        } else {
            t += (wy + 1) / 2;
            b -= wy / 2;
        }
        if (l > r) {
            l -= wx / 2;
            r += (wx + 1) / 2;
        } else {
            l += (wx + 1) / 2;
            r -= wx / 2;
        }
        if (outline.style() != Qt::NoPen) {
            // The half-pixel offset puts the line on pixel centres.
            const QPointF half(0.5, 0.5);
            painter.setPen(outline);
            painter.drawLine(device.map(double(l), double(t)) + half,
                             device.map(double(r), double(b)) + half);
        }
        break;
    }
    // The text is laid out against the transform captured before the reset.
    case ShapeKind::text:
        drawText(painter, mapping);
        break;
    }
    painter.restore();
}

// Besides drawing the text, this rewrites position to the measured extent of the text. Drawing
// therefore changes the stored rectangle, and callers rely on it for the bounds of a text object.
void CDrawRect::drawText(QPainter &painter, const QTransform &mapping)
{
    const DeviceSpace device(mapping);

    // The layout rectangle starts at the corner (right, bottom) and is 40 units wider than
    // the stored rectangle; measuring moves its right and bottom edges to fit the text. The
    // editor stores a text's rectangle with left > right; other writers store it normalized
    // (left < right), and such a text starts at its left edge, so that it is laid out in the
    // same width and drawn where that writer put it.
    const bool normalized = position.left < position.right;
    // For example, a normalized text with left 10, right 110 and bottom 50 lays out from x = 10 to
    // 150 with its top at y = 50.
    const qint64 layoutLeft = normalized ? position.left : position.right;
    const qint64 layoutTop = position.bottom;
    const qint64 layoutRight = qint64(normalized ? position.right : position.left) + 40;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // The available width is converted to device pixels, and its sign is flipped when the x axis
    // runs leftward.
    const double availDevice = double(layoutRight - layoutLeft) * (device.xRight() ? 1 : -1)
                               * device.scaleX();
    // The width is clamped to at least one pixel so word wrapping always has a positive width,
    // even for a collapsed or inverted rectangle.
    const int avail = int(std::clamp(std::round(availDevice), 1.0, kDeviceLimit));
    QRect measured;
    // Empty text measures as an empty rectangle, so the stored extent collapses to the start
    // point.
    if (!text.isEmpty()) {
        const QFontMetrics metrics(painter.font(), painter.device());
        measured = metrics.boundingRect(QRect(0, 0, avail, int(kDeviceLimit)), flags, text);
    }
    // The measured size is converted back to logical units; a zero scale yields no size.
    const qint64 width = device.scaleX() > 0 ? std::llround(measured.width() / device.scaleX()) : 0;
    const qint64 height = device.scaleY() > 0 ? std::llround(measured.height() / device.scaleY()) : 0;
    // The measured extent grows from the layout start along the page directions: rightward with x,
    // and downward on the page, which is −y under a y-up mapping.
    const qint64 right = layoutLeft + (device.xRight() ? width : -width);
    const qint64 bottom = layoutTop + (device.yUp() ? -height : height);

    if (!text.isEmpty()) {
        painter.setPen(toQColor(textColour));
        painter.setBackgroundMode(useBrush ? Qt::OpaqueMode : Qt::TransparentMode);
        painter.setBackground(toQColor(brush.colour));
        const QPointF origin = device.map(double(layoutLeft), double(layoutTop));
        painter.drawText(QRect(int(origin.x()), int(origin.y()), avail, measured.height()), flags, text);
    }
    // The stored rectangle has left at the measured right end and right at the layout start. For
    // example, at scale 1 with y up, text measuring 120 by 16 from (10, 50) is stored as {130, 34,
    // 10, 50}, giving left > right.
    position = PlanRect{clampToInt(right), clampToInt(bottom), clampToInt(layoutLeft), clampToInt(layoutTop)};
}

bool CDrawRect::Intersects(const PlanRect &rect)
{
    const PlanRect fixed = position.normalized();
    switch (shape()) {
    case ShapeKind::rectangle:
    case ShapeKind::text:
        return PlanRect::overlap(rect.normalized(), fixed);
    case ShapeKind::roundRectangle:
        // The roundness holds full diameters, so half of it gives the radii.
        return roundShapeMeetsRect(fixed, roundness.x() / 2.0, roundness.y() / 2.0, rect);
    case ShapeKind::ellipse:
        // An ellipse is a round shape whose radii are half the width and height.
        return roundShapeMeetsRect(fixed, (double(fixed.right) - fixed.left) / 2,
                                   (double(fixed.bottom) - fixed.top) / 2, rect);
    // The band's four corners lie at the two end points, each shifted both ways along the diagonal
    // (sx·ex, sy·ey).
    case ShapeKind::line: {
        // A band around the line; its own bounds stand in for the stored rectangle's, which
        // have no area for a level or upright line.
        const double ex = double((qint64(pen.widthX) + 5) / 2);
        // The half-width is the pen width plus 5, halved with integer division; for example, a
        // 1-unit pen gives 3.
        const double ey = double((qint64(pen.widthY) + 5) / 2);
        const double x1 = position.left, y1 = position.top;
        const double x2 = position.right, y2 = position.bottom;
        // The signs follow the line's direction, so the shifts are arranged the same way whichever
        // end is stored first.
        const double sx = x1 < x2 ? 1 : -1;
        const double sy = y1 < y2 ? 1 : -1;
        // For example, a level line from (0, 0) to (100, 0) with ex = ey = 3 gives sy = −1 and the
        // parallelogram (−3, 3), (3, −3), (103, −3), (97, 3).
        const std::vector<QPointF> band{{x1 - sx * ex, y1 - sy * ey}, {x1 + sx * ex, y1 + sy * ey},
                                        {x2 + sx * ex, y2 + sy * ey}, {x2 - sx * ex, y2 - sy * ey}};
        return polygonMeetsRect(band, rect);
    }
    }
    return false;
}

// Handle 9 changes only the roundness and leaves the position alone. Every other handle resizes
// through the base class.
void CDrawRect::DragHandleTo(int n, QPoint point, PlanViewInterface *view)
{
    if (shape() == ShapeKind::line && n == 2)
        n = 5;
    // x is held between the centre and right − 1. For example, over 0..100, dragging to (90, 95)
    // gives roundness (20, 10), and dragging past the right edge gives 2. Dragging left of the
    // centre stops at 100, the full width.
    if (shape() == ShapeKind::roundRectangle && n == 9) {
        const PlanRect r = position.normalized();
        const int x = point.x() > r.right - 1 ? r.right - 1
                                               : std::max(point.x(), clampToInt(r.left + (qint64(r.right) - r.left) / 2));
        const int y = point.y() > r.bottom - 1 ? r.bottom - 1
                                                : std::max(point.y(), clampToInt(r.top + (qint64(r.bottom) - r.top) / 2));
        // The doubling is done in 64 bits and then saturated, since the distances can exceed half
        // the int range.
        roundness = QPoint(clampToInt(2 * (qint64(r.right) - x)), clampToInt(2 * (qint64(r.bottom) - y)));
        markModified();
        repaint(view);
        return;
    }
    CDrawObj::DragHandleTo(n, point, view);
}

// Copies the kind and the roundness as well, which the base copy omits.
CDrawObj *CDrawRect::Clone(CDrawDoc *doc)
{
    auto *copy = new CDrawRect(position);
    copyStyleTo(*copy);
    copy->kind = kind;
    copy->roundness = roundness;
    if (doc)
        doc->AddObject(copy);
    return copy;
}

// ---------------------------------------------------------------------------------------
// CDrawPoly

CDrawPoly::CDrawPoly(const PlanRect &rect) : CDrawObj(rect)
{
    // A new polygon starts as an outline only, with no fill.
    useBrush = 0;
    usePen = 1;
}

// The handles are the vertices themselves, numbered from 1 in point order.
int CDrawPoly::HandleCount() const
{
    return pointCount;
}

QPoint CDrawPoly::HandlePoint(int n) const
{
    // Both the count in use and the real array size bound the index, since either one can be the
    // smaller.
    if (n < 1 || n > pointCount || n > points.size())
        return CDrawObj::HandlePoint(n);
    return points[n - 1];
}

Qt::CursorShape CDrawPoly::HandleCursor(int) const
{
    return Qt::ArrowCursor;
}

// The outline is closed back to the first point, and the region is filled with the alternate
// (odd-even) rule, which matches the test in Intersects.
void CDrawPoly::Draw(QPainter &painter)
{
    const DeviceSpace device(painter.transform());
    const std::optional<QBrush> madeBrush = makeBrush(brush);
    const std::optional<QPen> madePen = makePen(pen, device.scaleX());
    if (!madeBrush || !madePen)
        return;
    // Only points that are both counted and present in the array are drawn.
    const int count = std::min<qsizetype>(pointCount, points.size());
    if (count <= 0)
        return;
    QPolygonF polygon;
    polygon.reserve(count);
    const QPointF half(0.5, 0.5);
    // Each vertex is snapped to a device pixel and then offset to the pixel's centre.
    for (int i = 0; i < count; ++i)
        polygon.append(device.map(points[i].x(), points[i].y()) + half);

    painter.save();
    painter.resetTransform();
    const QBrush fill = useBrush ? *madeBrush : QBrush(Qt::NoBrush);
    if (isHatched(fill)) {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
    }
    painter.setBrush(fill);
    painter.setPen(usePen ? *madePen : QPen(Qt::NoPen));
    // drawPolygon always closes the shape, even when only the pen is on.
    painter.drawPolygon(polygon, Qt::OddEvenFill);
    painter.restore();
}

void CDrawPoly::MoveTo(const PlanRect &rect, PlanViewInterface *view)
{
    if (rect == position)
        return;
    repaint(view);
    // Only the top-left corner counts: a polygon is moved, never stretched.
    const int dx = rect.left - position.left;
    // The points shift by the change of the top-left corner only. The new rectangle is stored as
    // given, even if its size differs from the points' bounds.
    const int dy = rect.top - position.top;
    const int count = std::min<qsizetype>(pointCount, points.size());
    for (int i = 0; i < count; ++i)
        points[i] += QPoint(dx, dy);
    position = rect;
    repaint(view);
    markModified();
}

// Fewer than three points or collinear points never intersect anything, so a fresh polygon cannot
// be hit until it has real area.
bool CDrawPoly::Intersects(const PlanRect &rect)
{
    const int count = std::min<qsizetype>(pointCount, points.size());
    std::vector<QPointF> pts;
    pts.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        pts.emplace_back(points[i]);
    return polygonMeetsRect(pts, rect);
}

// An out-of-range handle or an unchanged point returns before anything is repainted or marked
// modified.
void CDrawPoly::DragHandleTo(int n, QPoint point, PlanViewInterface *view)
{
    if (n < 1 || n > pointCount || n > points.size() || points[n - 1] == point)
        return;
    points[n - 1] = point;
    // The bounds are recomputed first, because a vertex dragged outside them changes the area that
    // must be repainted.
    RecalcBounds(view);
    repaint(view);
    markModified();
}

// Only the pen, the brush and the points are carried over; the font and the text keep their
// defaults.
CDrawObj *CDrawPoly::Clone(CDrawDoc *doc)
{
    auto *copy = new CDrawPoly(position);
    copy->usePen = usePen;
    copy->pen = pen;
    copy->useBrush = useBrush;
    copy->brush = brush;
    // The array as it is: a polygon read from a file holds only its points in use, and
    // AddPoint makes room up to the capacity when needed.
    copy->points = points;
    copy->pointCapacity = pointCapacity;
    copy->pointCount = pointCount;
    if (doc)
        doc->AddObject(copy);
    return copy;
}

void CDrawPoly::AddPoint(QPoint point, PlanViewInterface *view)
{
    // Beyond kMaxPolyPoints, further points are dropped without notice.
    if (pointCount >= kMaxPolyPoints)
        return;
    // Capacity grows in steps of kPolyGrowth. For example, with a step of 8 (if that is its
    // value), the ninth point raises the capacity to 16.
    if (pointCount >= pointCapacity) {
        pointCapacity = pointCount + kPolyGrowth;
        points.resize(pointCapacity);
    }
    // A polygon read from a file or copied holds only its points in use.
    if (points.size() <= pointCount)
        points.resize(std::max<qsizetype>(pointCapacity, pointCount + 1));
    // A point equal to the last one is not added. Room may already have been made for it.
    if (pointCount > 0 && points[pointCount - 1] == point)
        return;
    points[pointCount++] = point;
    // RecalcBounds repaints only when the bounds change; otherwise the new edge still needs a
    // repaint of its own.
    if (!RecalcBounds(view))
        repaint(view);
    markModified();
}

// Sets position to the normalized bounds of the points in use. It returns true only when the
// bounds changed, in which case both the old and the new area have been repainted.
bool CDrawPoly::RecalcBounds(PlanViewInterface *view)
{
    const int count = std::min<qsizetype>(pointCount, points.size());
    if (count <= 0)
        return false;
    // The bounds start at the first point and grow to the minimum and maximum of each axis.
    PlanRect bounds{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
    for (int i = 1; i < count; ++i) {
        bounds.left = std::min(bounds.left, points[i].x());
        bounds.top = std::min(bounds.top, points[i].y());
        bounds.right = std::max(bounds.right, points[i].x());
        bounds.bottom = std::max(bounds.bottom, points[i].y());
    }
    if (bounds == position)
        return false;
    repaint(view);
    position = bounds;
    repaint(view);
    return true;
}

// ---------------------------------------------------------------------------------------
// CDrawOleObj

CDrawOleObj::CDrawOleObj(const PlanRect &rect) : CDrawObj(rect)
{
}

CDrawOleObj::~CDrawOleObj() = default;

// An object with no item draws nothing, not even its frame.
void CDrawOleObj::Draw(QPainter &painter)
{
    if (!item)
        return;
    const DeviceSpace device(painter.transform());
    // The image is stretched to the device box, whatever its own size.
    const QRectF box = device.box(position.left, position.top, position.right, position.bottom);
    painter.save();
    painter.resetTransform();
    if (item->isPicture()) {
        painter.drawImage(box, item->picture());
    } else {
        // Another program's object: a framed placeholder with a label.
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
        // The right and bottom are trimmed by one pixel so the 1-pixel border falls inside the
        // box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                         ledrix::text(kStrForeignObject));
    }
    // The frame is left out when painting to a printer.
    if (!isPrinting(painter)) {
        // The tracker: a solid border on the screen only.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

// The object's area is invalidated both before and after the base MoveTo, in addition to the base
// class's own repaints.
void CDrawOleObj::MoveTo(const PlanRect &rect, PlanViewInterface *view)
{
    if (rect == position)
        return;
    // As in the base class, an unchanged rectangle returns before anything is invalidated.
    if (view)
        view->InvalidateObj(this);
    CDrawObj::MoveTo(rect, view);
    if (view)
        view->InvalidateObj(this);
}

// Embedded items open no dialog, so the base class's font and line dialogs are never shown for
// them.
void CDrawOleObj::OpenObject(PlanViewInterface *)
{
}

void CDrawOleObj::EditProperties()
{
}

// The copy is held by unique_ptr until it is handed over, so it is freed if anything before the
// return throws.
CDrawObj *CDrawOleObj::Clone(CDrawDoc *doc)
{
    auto copy = std::make_unique<CDrawOleObj>(position);
    if (item) {
        // The new item is tied to the source object's document and to the copy. The item
        // constructor registers it in that document's item list under a new number.
        auto newItem = std::make_unique<CDrawItem>(document, copy.get());
        newItem->copyContentFrom(*item);
        copy->item = std::move(newItem);
    }
    copy->usePen = usePen;
    copy->pen = pen;
    copy->useBrush = useBrush;
    copy->brush = brush;
    if (doc)
        doc->AddObject(copy.get());
    return copy.release();
}

void CDrawOleObj::Destroy()
{
    // The item goes first. unique_ptr::reset clears the held pointer before deleting, so the
    // item's destructor does not release it a second time.
    item.reset();
    CDrawObj::Destroy();
}

// ---------------------------------------------------------------------------------------
// CDrawItem

namespace {

// The single stream name that marks a storage as holding only a picture.
const QString kPictureStream = QStringLiteral("Picture");
// The dots per inch assumed when a PNG states no physical size.
constexpr int kDefaultDpi = 96;

// Pixels per metre that a PNG states in its pHYs chunk, or (0, 0) when it states none.
QPair<int, int> pngDotsPerMeter(const QByteArray &png)
{
    // Scanning starts after the 8-byte PNG signature. Each chunk is laid out as length (4), type
    // (4), data, then CRC (4).
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // pHYs must come before the image data, so the search stops at the first IDAT or at IEND.
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "pHYs" && length >= 9 && at + 8 + 9 <= png.size()) {
            const char *data = png.constData() + at + 8;
            const quint32 x = qFromBigEndian<quint32>(data);
            const quint32 y = qFromBigEndian<quint32>(data + 4);
            // Only a unit byte of 1 (metre) gives a usable density, and it must also be positive
            // and fit in an int.
            if (data[8] == 1 && x > 0 && y > 0 && x <= quint32(INT_MAX) && y <= quint32(INT_MAX))
                return {int(x), int(y)};
            break;
        }
        // A declared length larger than the whole buffer ends the scan instead of jumping past the
        // data.
        if (length > quint32(png.size()))
            break;
        // This skips the 12 bytes of framing plus the chunk's data.
        at += 12 + qsizetype(length);
    }
    return {0, 0};
}

// Pixels to 0.01 mm: pixels * 2540 / dpi, to the nearest, halves away from zero.
int toHimetric(int pixels, int dotsPerMeter)
{
    // With dpi = dots per metre * 0.0254, pixels * 2540 / dpi = pixels * 100000 / dots per metre.
    const qint64 num = dotsPerMeter > 0 ? qint64(pixels) * 100000 : qint64(pixels) * 2540;
    // Half the divisor is added before the integer division, which rounds to the nearest for
    // non-negative pixels. For example, 96 pixels at the default 96 dpi give 2540, and at 3780
    // dots per metre (96 + 1890) … (9 600 000 + 1890) / 3780 also gives 2540.
    const qint64 den = dotsPerMeter > 0 ? dotsPerMeter : kDefaultDpi;
    return int((num + den / 2) / den);
}

} // namespace

// Computes a·b/c in 64 bits, rounded to the nearest with halves away from zero. It returns −1 when
// c is zero or the result does not fit in 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    qint64 num = qint64(a) * b;
    qint64 den = c;
    // The sign is moved to the numerator so the rounding below only has to handle a positive
    // divisor.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // For example, MulDiv(7, 1, 2) = (7 + 1) / 2 = 4, MulDiv(−7, 1, 2) = −4 and MulDiv(7, 1, −2) =
    // −4.
    const qint64 q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min())
        return -1;
    return std::int32_t(q);
}

// An explicit number is used as given; otherwise the document supplies the next one, and with no
// document the item is numbered 1. The item adds itself to the document's item list.
CDrawItem::CDrawItem(CDrawDoc *doc, CDrawOleObj *object, std::optional<std::uint32_t> number)
    : document(doc), drawObject(object)
{
    itemNumber = number ? *number : (doc ? doc->nextItemNumber() : 1);
    if (doc)
        doc->items.append(this);
}

// The item leaves the document's list. If its object still holds it, the object's pointer lets go
// so the item is not deleted twice.
CDrawItem::~CDrawItem()
{
    if (document)
        document->items.removeOne(this);
    if (drawObject && drawObject->item.get() == this)
        (void)drawObject->item.release();
}

// The storage name follows the item number, so items with the same number get the same name.
QString CDrawItem::storageName() const
{
    return QStringLiteral("Embedding %1").arg(itemNumber);
}

// The image is kept both decoded and as PNG bytes; the bytes are what storage() writes out.
bool CDrawItem::setPicture(const QImage &image)
{
    if (image.isNull())
        return false;
    // Encoding to an in-memory buffer can fail, and then the item keeps its previous content.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    takePicture(png, image);
    if (document)
        document->SetModifiedFlag();
    // The object may be resized to the new picture's physical size before it is invalidated.
    UpdateExtent();
    if (drawObject)
        drawObject->Invalidate();
    return true;
}

// The picture, its density and any foreign content are all cleared first, so a null storage leaves
// the item empty.
void CDrawItem::loadStorage(const varnel::CompoundStorage *storage)
{
    picture_ = QImage();
    pictureBytes_.clear();
    dotsPerMeterX_ = dotsPerMeterY_ = 0;
    foreign_.reset();
    if (!storage)
        return;
    // The storage counts as a picture only when it has exactly one stream, named Picture, no
    // sub-storages and the default class id.
    const bool pictureOnly = storage->storages.empty() && storage->streams.size() == 1
                             && storage->streams.front().name == kPictureStream
                             && storage->classId == varnel::ClassId{};
    // A picture that fails to decode is kept as foreign content, so the storage is still written
    // back unchanged.
    if (pictureOnly && loadPicture(storage->streams.front().data))
        return;
    foreign_ = *storage;
}

bool CDrawItem::loadPicture(const QByteArray &png)
{
    // Only data that begins with the PNG signature is accepted as a picture.
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return false;
    const QImage image = varnel::readImage(png, "png");
    if (image.isNull())
        return false;
    takePicture(png, image);
    return true;
}

// The density comes from the bytes rather than the decoded image; with no pHYs chunk it stays (0,
// 0).
void CDrawItem::takePicture(const QByteArray &png, const QImage &image)
{
    pictureBytes_ = png;
    picture_ = image;
    const QPair<int, int> dpm = pngDotsPerMeter(png);
    dotsPerMeterX_ = dpm.first;
    dotsPerMeterY_ = dpm.second;
    // An item holds a picture or foreign content, never both.
    foreign_.reset();
}

// A picture is written as a storage with a single Picture stream. Foreign content is returned as a
// copy renamed to this item's current name. An empty item has no storage.
std::optional<varnel::CompoundStorage> CDrawItem::storage() const
{
    if (isPicture()) {
        varnel::CompoundStorage s;
        s.name = storageName();
        s.streams.push_back({kPictureStream, pictureBytes_});
        return s;
    }
    if (!foreign_)
        return std::nullopt;
    varnel::CompoundStorage s = *foreign_;
    s.name = storageName();
    return s;
}

// Copies the content and display settings only; the number, the document and the object stay as
// they were set at construction.
void CDrawItem::copyContentFrom(const CDrawItem &other)
{
    pictureBytes_ = other.pictureBytes_;
    picture_ = other.picture_;
    dotsPerMeterX_ = other.dotsPerMeterX_;
    dotsPerMeterY_ = other.dotsPerMeterY_;
    foreign_ = other.foreign_;
    adviseAspect = other.adviseAspect;
    monikerFlag = other.monikerFlag;
    drawAspect = other.drawAspect;
}

// The extent is in 0.01 mm. Each axis uses its own density, and falls back to 96 dpi when none is
// given.
std::optional<QSize> CDrawItem::naturalExtent() const
{
    if (!isPicture())
        return std::nullopt;
    // For example, a 96 × 48 picture with no density gives 2540 × 1270.
    return QSize(toHimetric(picture_.width(), dotsPerMeterX_), toHimetric(picture_.height(), dotsPerMeterY_));
}

// Returns true only when the object's rectangle and extent were changed.
bool CDrawItem::UpdateExtent()
{
    const std::optional<QSize> size = naturalExtent();
    if (!size || !drawObject)
        return false;
    CDrawOleObj &object = *drawObject;
    // An unchanged extent returns early, which keeps repeated calls from resizing the object
    // again.
    if (*size == object.extent)
        return false;
    PlanRect &pos = object.position;
    // An extent with a zero side cannot be scaled from: size the object as the first time.
    if (object.extent.width() == 0 || object.extent.height() == 0) {
        // The object is sized from the extent itself, and bottom is placed below top, with y
        // decreasing. For example, 2540 × 1270 gives a rectangle 100 wide and 50 tall.
        pos.right = pos.left + MulDiv(size->width(), 10, 254);
        pos.bottom = pos.top - MulDiv(size->height(), 10, 254);
    } else {
        // Otherwise the current size is scaled by the ratio of the new extent to the old. For
        // example, a width of 200 with the extent going from 2540 to 5080 becomes 400.
        pos.right = pos.left + MulDiv(pos.right - pos.left, size->width(), object.extent.width());
        pos.bottom = pos.top + MulDiv(pos.bottom - pos.top, size->height(), object.extent.height());
    }
    object.extent = *size;
    object.Invalidate();
    return true;
}

// A rectangle with no positive width, or with bottom not above top, is first resized from the
// picture; UpdateExtent returns early when the extent has not changed.
PlanRect CDrawItem::OnGetItemPosition()
{
    if (drawObject) {
        const PlanRect &pos = drawObject->position;
        if (pos.right <= pos.left || pos.bottom <= pos.top)
            UpdateExtent();
        return drawObject->position;
    }
    return {};
}

// ---------------------------------------------------------------------------------------

LineProps linePropsOf(const CDrawObj &object)
{
    // noFill mirrors a switched-off brush. The width is the pen's x width, or 0 when the pen is
    // off.
    return LineProps{object.useBrush == 0, object.usePen ? std::uint32_t(object.pen.widthX) : 0u};
}

void applyLineProps(CDrawObj &object, const LineProps &props)
{
    object.useBrush = props.noFill ? 0 : 1;
    // A width of zero switches the pen off and keeps its previous width, so switching it back on
    // restores that width.
    object.usePen = props.penWidth != 0 ? 1 : 0;
    if (props.penWidth != 0) {
        object.pen.widthX = std::int32_t(props.penWidth);
        object.pen.widthY = std::int32_t(props.penWidth);
    }
    object.Invalidate();
    if (object.document)
        object.document->SetModifiedFlag();
}

} // namespace ledrix

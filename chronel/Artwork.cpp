/*
 * Draws the viewer's icons and its About bitmap in code with QPainter. Each glyph function paints
 * in a 100-unit square and sends every colour through glyphInk with the icon mode it is given, so
 * one drawing serves every mode. commandIcon and viewerIcon map resource ids to glyphs through
 * varnel::glyphIcon and give an empty QIcon for any other id. kindIcon maps event kinds 0, 1 and 2
 * to the info, fault and alarm icons. aboutBitmap paints a 64-pixel picture that reuses the flame
 * and those kind icons.
 */
#include "Artwork.h"

#include "GlyphIcon.h"
#include "Resources.h"

#include <QPainter>
#include <QPainterPath>

namespace chronel {

namespace {

using varnel::glyphInk;

// The outline colour shared by the sheet, the clock, the printer, the magnifier and the About
// bitmap's frame.
const QColor kNavy(0x1B, 0x2B, 0x3C);

// A sheet of paper with its corner folded.
void sheet(QPainter &p, QIcon::Mode m, const QRectF &r)
{
    p.setPen(QPen(glyphInk(m, kNavy), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(glyphInk(m, QColor(0xFF, 0xFF, 0xFF)));
    // The folded corner is 28 % of the width: on the application's 62-wide sheet it is about 17.4,
    // so the cut runs from (54.6, 6) to (72, 23.4).
    const qreal fold = r.width() * 0.28;
    p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
                             r.bottomRight(), r.bottomLeft()}));
    // The crease is drawn after the filled polygon so that it shows on top of the white paper.
    p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                              QPointF(r.right(), r.top() + fold)}));
}

// Draws count horizontal lines, step apart, starting at top; the application's call (32, 3, 16)
// puts them at 32, 48 and 64, level with its three marks.
void textLines(QPainter &p, QIcon::Mode m, qreal left, qreal right, qreal top, int count, qreal step)
{
    p.setPen(QPen(glyphInk(m, QColor(0x7A, 0x8D, 0xA1)), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

void info(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(glyphInk(m, QColor(0x0D, 0x47, 0xA1)), 5));
    p.setBrush(glyphInk(m, QColor(0x19, 0x76, 0xD2)));
    // A radius of 43 plus half of the 5-wide pen reaches 45.5, which keeps the outline inside the
    // 100-unit square.
    p.drawEllipse(QPointF(50, 50), 43, 43);
    p.setPen(Qt::NoPen);
    p.setBrush(glyphInk(m, QColor(0xFF, 0xFF, 0xFF)));
    p.drawEllipse(QPointF(50, 27), 9, 9);
    p.drawRoundedRect(QRectF(41, 42, 18, 38), 5, 5);
}

void fault(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(glyphInk(m, QColor(0x8A, 0x5A, 0x00)), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(glyphInk(m, QColor(0xFF, 0xC1, 0x07)));
    p.drawPolygon(QPolygonF({QPointF(50, 6), QPointF(95, 90), QPointF(5, 90)}));
    p.setPen(Qt::NoPen);
    p.setBrush(glyphInk(m, QColor(0x21, 0x21, 0x21)));
    p.drawRoundedRect(QRectF(43, 32, 14, 34), 5, 5);
    p.drawEllipse(QPointF(50, 77), 7.5, 7.5);
}

// Fills the outer flame, then the core over it; both are drawn at full 100-unit size, and callers
// scale them.
void flame(QPainter &p, QIcon::Mode m, const QColor &outer, const QColor &inner)
{
    QPainterPath f;
    f.moveTo(50, 92);
    f.cubicTo(26, 92, 14, 74, 20, 54);
    f.cubicTo(24, 42, 34, 38, 34, 24);
    f.cubicTo(44, 32, 46, 42, 45, 50);
    f.cubicTo(52, 42, 56, 22, 52, 6);
    f.cubicTo(72, 18, 86, 40, 84, 62);
    f.cubicTo(82, 80, 70, 92, 50, 92);
    p.setPen(Qt::NoPen);
    p.setBrush(glyphInk(m, outer));
    p.drawPath(f);
    QPainterPath core;
    core.moveTo(50, 88);
    core.cubicTo(38, 88, 32, 78, 36, 68);
    core.cubicTo(40, 60, 48, 58, 50, 48);
    core.cubicTo(60, 58, 66, 66, 64, 76);
    core.cubicTo(62, 84, 56, 88, 50, 88);
    p.setBrush(glyphInk(m, inner));
    p.drawPath(core);
}

void alarm(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(glyphInk(m, QColor(0x7F, 0x00, 0x00)), 5));
    p.setBrush(glyphInk(m, QColor(0xD3, 0x2F, 0x2F)));
    p.drawEllipse(QPointF(50, 50), 45, 45);
    p.save();
    // The flame is shrunk to 62 % about (50, 50) and then placed at (50, 52): its tip at (50, 6)
    // lands at y = 52 + 0.62 × (6 − 50) ≈ 24.7.
    p.translate(50, 52);
    p.scale(0.62, 0.62);
    p.translate(-50, -50);
    flame(p, m, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xC1, 0x07));
    // Restoring the painter keeps the shrinking transform away from anything drawn after the
    // flame.
    p.restore();
}

// The application: an event log with a clock.
void application(QPainter &p, QIcon::Mode m)
{
    sheet(p, m, QRectF(10, 6, 62, 82));
    p.setPen(Qt::NoPen);
    // Blue, amber and red, the same fills as the info, fault and alarm glyphs, one mark for each
    // event kind.
    const QColor marks[] = {QColor(0x19, 0x76, 0xD2), QColor(0xFF, 0xC1, 0x07), QColor(0xD3, 0x2F, 0x2F)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(glyphInk(m, marks[i]));
        p.drawEllipse(QPointF(22, 32 + 16 * i), 5, 5);
    }
    textLines(p, m, 32, 58, 32, 3, 16);
    p.setPen(QPen(glyphInk(m, kNavy), 4));
    p.setBrush(glyphInk(m, QColor(0xE8, 0xF0, 0xF7)));
    // The clock face overlaps the sheet's lower-right corner; its hands point up and to the lower
    // right.
    p.drawEllipse(QPointF(70, 70), 24, 24);
    p.setPen(QPen(glyphInk(m, kNavy), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(70, 70), QPointF(70, 55));
    p.drawLine(QPointF(70, 70), QPointF(81, 76));
}

void refresh(QPainter &p, QIcon::Mode m)
{
    const QColor c = glyphInk(m, QColor(0x2E, 0x7D, 0x32));
    p.setPen(QPen(c, 11, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(18, 18, 64, 64);
    // Qt arc angles are in sixteenths of a degree: two 140° arcs, starting at 20° and 200°, leave
    // two 40° gaps for the arrow heads.
    p.drawArc(ring, 20 * 16, 140 * 16);
    p.drawArc(ring, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Arrow heads at the clockwise ends of both arcs.
    p.drawPolygon(QPolygonF({QPointF(72, 8), QPointF(96, 36), QPointF(64, 42)}));
    // This head is the first one mirrored through the centre (50, 50): (72, 8) becomes (28, 92).
    p.drawPolygon(QPolygonF({QPointF(28, 92), QPointF(4, 64), QPointF(36, 58)}));
}

void print(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(glyphInk(m, kNavy), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(glyphInk(m, QColor(0xFF, 0xFF, 0xFF)));
    // From top to bottom: the paper going in, the printer body over it, and the printed sheet
    // coming out.
    p.drawRect(QRectF(26, 8, 48, 34));
    p.setBrush(glyphInk(m, QColor(0x60, 0x7D, 0x8B)));
    p.drawRoundedRect(QRectF(6, 36, 88, 38), 7, 7);
    p.setBrush(glyphInk(m, QColor(0xFF, 0xFF, 0xFF)));
    p.drawRect(QRectF(26, 58, 48, 34));
    textLines(p, m, 34, 66, 70, 2, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(glyphInk(m, QColor(0x66, 0xFF, 0x66)));
    p.drawEllipse(QPointF(82, 46), 4, 4);
}

void printPreview(QPainter &p, QIcon::Mode m)
{
    sheet(p, m, QRectF(8, 4, 60, 80));
    textLines(p, m, 18, 48, 22, 3, 12);
    p.setPen(QPen(glyphInk(m, kNavy), 6));
    // An alpha of 220 lets the text lines of the sheet show faintly through the lens.
    p.setBrush(glyphInk(m, QColor(0xBB, 0xDE, 0xFB, 220)));
    p.drawEllipse(QPointF(58, 58), 20, 20);
    p.setPen(QPen(glyphInk(m, kNavy), 11, Qt::SolidLine, Qt::RoundCap));
    // The handle starts just outside the lens: the lens edge on that diagonal is at about 58 +
    // 20/√2 ≈ 72.1.
    p.drawLine(QPointF(73, 73), QPointF(92, 92));
}

void about(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(glyphInk(m, QColor(0x0D, 0x47, 0xA1)), 5));
    p.setBrush(glyphInk(m, QColor(0x19, 0x76, 0xD2)));
    p.drawEllipse(QPointF(50, 50), 43, 43);
    p.setPen(QPen(glyphInk(m, QColor(0xFF, 0xFF, 0xFF)), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath q;
    // The curve of a question mark; its dot is the small ellipse drawn below it.
    q.moveTo(36, 38);
    q.cubicTo(36, 20, 64, 20, 64, 37);
    q.cubicTo(64, 49, 50, 50, 50, 62);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(glyphInk(m, QColor(0xFF, 0xFF, 0xFF)));
    p.drawEllipse(QPointF(50, 77), 6.5, 6.5);
}

} // namespace

QIcon commandIcon(int commandId)
{
    switch (commandId) {
    case ID_REFRESH: return varnel::glyphIcon(refresh);
    case ID_FILE_PRINT: return varnel::glyphIcon(print);
    case ID_FILE_PRINT_PREVIEW: return varnel::glyphIcon(printPreview);
    case ID_APP_ABOUT: return varnel::glyphIcon(about);
    default: return QIcon();
    }
}

QIcon viewerIcon(int id)
{
    switch (id) {
    case IDR_MAINFRAME: return varnel::glyphIcon(application);
    case IDI_INFO: return varnel::glyphIcon(info);
    case IDI_FAULT: return varnel::glyphIcon(fault);
    case IDI_ALARM: return varnel::glyphIcon(alarm);
    default: return QIcon();
    }
}

QIcon kindIcon(qint64 evento)
{
    // Kinds outside 0 to 2 get an empty icon, which also keeps the array index below in range.
    if (evento < 0 || evento > 2)
        return QIcon();
    // Built on the first call with a valid kind and reused by every later call.
    static const QIcon icons[] = {viewerIcon(IDI_INFO), viewerIcon(IDI_FAULT), viewerIcon(IDI_ALARM)};
    return icons[evento];
}

QPixmap aboutBitmap(qreal ratio)
{
    // A strip of report lines, one of each kind, beside a flame.
    const QSize size(64, 64);
    // The pixmap is sized in device pixels: at a ratio of 2 it is 128 × 128 and still paints as 64
    // × 64.
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A scale of 0.64 lets the drawing below use the same 100-unit coordinates as the glyphs.
    p.scale(size.width() / 100.0, size.height() / 100.0);
    p.setPen(QPen(kNavy, 3));
    p.setBrush(QColor(0xE8, 0xF0, 0xF7));
    p.drawRoundedRect(QRectF(3, 3, 94, 94), 12, 12);
    p.save();
    p.translate(8, 14);
    // At 46 %, offset by (8, 14), the flame spans x from about 14 to 47, clear of the icon column
    // that starts at 56.
    p.scale(0.46, 0.46);
    flame(p, QIcon::Normal, QColor(0xD3, 0x2F, 0x2F), QColor(0xFF, 0xC1, 0x07));
    p.restore();
    const int kinds[] = {IDI_INFO, IDI_FAULT, IDI_ALARM};
    for (int i = 0; i < 3; ++i) {
        // Each kind icon is 18 units square (about 11.5 pixels), one row every 26 units, with a
        // short report line to its right.
        viewerIcon(kinds[i]).paint(&p, QRect(56, 12 + 26 * i, 18, 18));
        p.setPen(QPen(QColor(0x7A, 0x8D, 0xA1), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(79, 21 + 26 * i), QPointF(90, 21 + 26 * i));
    }
    p.setPen(QPen(kNavy, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 86), QPointF(44, 86));
    return pm;
}

} // namespace chronel

/*
 * Draws the monitor's icons as vector glyphs. Each drawing function paints one picture with a
 * QPainter, in coordinates inside a 100-unit square, and monitorIcon picks the function for a
 * resource number and wraps it with glyphIcon. Every colour passes through ink together with the
 * icon mode, so the colours can follow the mode the icon is asked for. Later shapes paint over
 * earlier ones, so the order of the calls inside each function sets the layering.
 */
#include "Artwork.h"

#include "GlyphIcon.h"
#include "Resources.h"

#include <QPainter>
#include <QPainterPath>


namespace gramon {

namespace {

using varnel::Glyph;
// ink is the shared colour function of the glyph library, taken under a short name.
constexpr auto ink = varnel::glyphInk;

// The frame and screen come first, then the inner plan area and its two wall lines over them. The
// flame follows, built from five cubic curves that close at their start point (69, 60), and last
// the stand and foot below the screen.
void application(QPainter &p, QIcon::Mode m)
{
    // A screen showing a plan with a device in alarm.
    p.setPen(QPen(ink(m, QColor(0x1B, 0x2B, 0x3C)), 5));
    p.setBrush(ink(m, QColor(0x2D, 0x4A, 0x6B)));
    p.drawRoundedRect(QRectF(6, 10, 88, 62), 7, 7);
    p.setBrush(ink(m, QColor(0xE8, 0xF0, 0xF7)));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(14, 18, 72, 46));
    p.setPen(QPen(ink(m, QColor(0x7A, 0x8D, 0xA1)), 3));
    p.drawLine(QPointF(14, 41), QPointF(52, 41));
    p.drawLine(QPointF(52, 18), QPointF(52, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(ink(m, QColor(0xD3, 0x2F, 0x2F)));
    QPainterPath flame;
    flame.moveTo(69, 60);
    flame.cubicTo(58, 58, 59, 44, 66, 38);
    flame.cubicTo(66, 45, 70, 46, 71, 43);
    flame.cubicTo(71, 35, 74, 29, 79, 26);
    flame.cubicTo(77, 35, 85, 40, 83, 50);
    flame.cubicTo(82, 57, 76, 60, 69, 60);
    p.drawPath(flame);
    p.setBrush(ink(m, QColor(0x1B, 0x2B, 0x3C)));
    p.drawRoundedRect(QRectF(40, 72, 20, 10), 2, 2);
    p.drawRoundedRect(QRectF(24, 82, 52, 8), 4, 4);
}

// The house outline is filled first. The roof line is drawn last with no brush and runs from (10,
// 54) to (90, 54), past the walls at x 20 and 80, so it overhangs them.
void home(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, QColor(0x1F, 0x3A, 0x5A)), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink(m, QColor(0xF2, 0xF5, 0xF8)));
    QPolygonF house({QPointF(20, 50), QPointF(50, 22), QPointF(80, 50), QPointF(80, 86), QPointF(20, 86)});
    p.drawPolygon(house);
    p.setBrush(ink(m, QColor(0x2E, 0x7D, 0x32)));
    p.drawRect(QRectF(42, 60, 16, 26));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(10, 54), QPointF(50, 16), QPointF(90, 54)}));
}

// An upward arrow, one seven-point polygon, over a rounded base bar.
void up(QPainter &p, QIcon::Mode m)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink(m, QColor(0x1F, 0x5A, 0x9A)));
    p.drawPolygon(QPolygonF({QPointF(50, 12), QPointF(86, 50), QPointF(62, 50), QPointF(62, 78), QPointF(38, 78),
                             QPointF(38, 50), QPointF(14, 50)}));
    p.drawRoundedRect(QRectF(22, 82, 56, 8), 3, 3);
}

// A panel body with a display and two text bars, a row of three lamps 20 units apart starting at x
// 30, and two rows of three keys.
void firePanel(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, QColor(0x5A, 0x0F, 0x0F)), 5));
    p.setBrush(ink(m, QColor(0xC6, 0x28, 0x28)));
    p.drawRoundedRect(QRectF(12, 8, 76, 84), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink(m, QColor(0xD8, 0xF0, 0xC8)));
    p.drawRect(QRectF(22, 18, 56, 22));
    p.setBrush(ink(m, QColor(0x2E, 0x4A, 0x1E)));
    p.drawRect(QRectF(27, 24, 34, 4));
    p.drawRect(QRectF(27, 31, 24, 4));
    const QColor leds[] = {QColor(0xFF, 0xEB, 0x3B), QColor(0xFF, 0xFF, 0xFF), QColor(0x66, 0xFF, 0x66)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(ink(m, leds[i]));
        p.drawEllipse(QPointF(30 + 20 * i, 52), 5, 5);
    }
    p.setBrush(ink(m, QColor(0xF5, 0xF5, 0xF5)));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRoundedRect(QRectF(23 + 19 * c, 64 + 12 * r, 14, 8), 2, 2);
}

// A round sign with a dot over an upright bar.
void about(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, QColor(0x0D, 0x47, 0xA1)), 5));
    p.setBrush(ink(m, QColor(0x19, 0x76, 0xD2)));
    p.drawEllipse(QPointF(50, 50), 42, 42);
    p.setPen(Qt::NoPen);
    p.setBrush(ink(m, QColor(0xFF, 0xFF, 0xFF)));
    p.drawEllipse(QPointF(50, 28), 7, 7);
    p.drawRoundedRect(QRectF(43, 42, 14, 36), 4, 4);
}

// The ring, shaft and two teeth are joined with simplified() into one outline, so the pen strokes
// their union and not the overlapping edges. The hole is painted over it afterwards.
void keys(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, QColor(0x6D, 0x4C, 0x00)), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink(m, QColor(0xF9, 0xC2, 0x3C)));
    QPainterPath key;
    key.addEllipse(QPointF(30, 50), 20, 20);
    key.addRect(QRectF(48, 44, 42, 12));
    key.addRect(QRectF(74, 56, 8, 14));
    key.addRect(QRectF(60, 56, 8, 10));
    p.drawPath(key.simplified());
    p.setBrush(ink(m, QColor(0xFF, 0xFF, 0xFF)));
    p.drawEllipse(QPointF(26, 50), 6, 6);
}

// The back of the folder comes first, then the sheet standing out of it, then the front flap drawn
// over the sheet's lower part. The sheet changes the pen, which is why the first pen is set again
// before the flap.
void project(QPainter &p, QIcon::Mode m)
{
    // A folder holding a plan sheet.
    p.setPen(QPen(ink(m, QColor(0x8D, 0x5A, 0x00)), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink(m, QColor(0xF0, 0xB4, 0x29)));
    p.drawPolygon(QPolygonF({QPointF(8, 22), QPointF(36, 22), QPointF(44, 30), QPointF(92, 30), QPointF(92, 86),
                             QPointF(8, 86)}));
    p.setPen(QPen(ink(m, QColor(0x45, 0x5A, 0x64)), 3));
    p.setBrush(ink(m, QColor(0xFF, 0xFF, 0xFF)));
    p.drawRect(QRectF(22, 12, 56, 52));
    p.setPen(QPen(ink(m, QColor(0x1F, 0x5A, 0x9A)), 3));
    p.drawLine(QPointF(30, 24), QPointF(70, 24));
    p.drawLine(QPointF(50, 24), QPointF(50, 52));
    p.drawLine(QPointF(30, 40), QPointF(50, 40));
    p.setPen(QPen(ink(m, QColor(0x8D, 0x5A, 0x00)), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink(m, QColor(0xFF, 0xCA, 0x4F)));
    p.drawPolygon(QPolygonF({QPointF(8, 44), QPointF(92, 44), QPointF(88, 86), QPointF(12, 86)}));
}

// The joining line is drawn first, so the computer and the panel painted after it cover its ends
// at (34, 42) and (66, 62).
void identification(QPainter &p, QIcon::Mode m)
{
    // A computer and a panel joined by one line.
    p.setPen(QPen(ink(m, QColor(0x37, 0x47, 0x4F)), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(34, 42), QPointF(66, 62));
    p.setBrush(ink(m, QColor(0x2D, 0x4A, 0x6B)));
    p.drawRoundedRect(QRectF(6, 14, 44, 32), 4, 4);
    p.setBrush(ink(m, QColor(0xBB, 0xDE, 0xFB)));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(12, 20, 32, 20));
    p.setBrush(ink(m, QColor(0x37, 0x47, 0x4F)));
    p.drawRect(QRectF(18, 48, 20, 6));
    p.setPen(QPen(ink(m, QColor(0x5A, 0x0F, 0x0F)), 4));
    p.setBrush(ink(m, QColor(0xC6, 0x28, 0x28)));
    p.drawRoundedRect(QRectF(56, 48, 38, 44), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(ink(m, QColor(0xD8, 0xF0, 0xC8)));
    p.drawRect(QRectF(62, 54, 26, 12));
    p.setBrush(ink(m, QColor(0xFF, 0xEB, 0x3B)));
    p.drawEllipse(QPointF(68, 78), 4, 4);
    p.setBrush(ink(m, QColor(0x66, 0xFF, 0x66)));
    p.drawEllipse(QPointF(82, 78), 4, 4);
}

} // namespace

// Any number without a drawing returns a null icon before glyphIcon is called.
QIcon monitorIcon(int id)
{
    Glyph glyph;
    switch (id) {
    case IDR_MAINFRAME: glyph = application; break;
    case IDI_HOME: glyph = home; break;
    case IDI_UP: glyph = up; break;
    case IDI_FIRE_PANEL: glyph = firePanel; break;
    case IDI_ABOUT: glyph = about; break;
    case IDI_KEYS: glyph = keys; break;
    case IDI_PROJECT: glyph = project; break;
    case IDI_IDENTIFICATION: glyph = identification; break;
    default: return QIcon();
    }
    return varnel::glyphIcon(std::move(glyph));
}

} // namespace gramon

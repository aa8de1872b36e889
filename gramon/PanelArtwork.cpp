/*
 * Draws the legends of the panel keys as vector icons. panelKeyLegend picks a painter function for
 * each PanelLegend value and wraps it with varnel::glyphIcon, which later calls it with a QPainter
 * and an icon mode. Every painter draws in coordinates centred on (50, 50) and takes its colours
 * through ink(mode, colour), so each colour can follow the icon mode. The digit keys draw their
 * number and letter group through fitText, which scales text outlines to the height of the
 * capitals.
 */
#include "PanelArtwork.h"

#include "GlyphIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace gramon {

namespace {

constexpr auto ink = varnel::glyphInk;
const QColor kLegend(0x1E, 0x1E, 0x1E);

// `text` as outlines, scaled so that its capitals fill the height of `box` (or its width fills
// the width, when narrower) and centred in it; every text drawn so has letters of one height.
void fitText(QPainter &p, const QString &text, const QRectF &box, const QColor &colour)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size is only a reference for building the outline; the path is scaled to the box later,
    // so only its proportions count.
    f.setPixelSize(100);
    f.setBold(true);
    QPainterPath path;
    path.addText(0, 0, f, text);
    const QRectF r = path.boundingRect();
    const qreal cap = QFontMetricsF(f).capHeight();
    // Empty text, or a font that reports no cap height, draws nothing.
    if (r.isEmpty() || cap <= 0)
        return;
    // Example: a path 60 wide with a cap height of 72, fitted into a 40 by 56 box, gives s =
    // min(0.667, 0.778) = 0.667, so the width limits it.
    const qreal s = qMin(box.width() / r.width(), box.height() / cap);
    p.save();
    p.translate(box.center());
    p.scale(s, s);
    // addText put the baseline at y = 0, so shifting down by half the cap height centres the
    // capitals vertically, and -r.center().x() centres the text horizontally.
    p.translate(-r.center().x(), cap / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

void digit(QPainter &p, QIcon::Mode m, int d)
{
    // Indexed by the digit, so d must be 0 to 9; the entry for 0 holds punctuation rather than
    // letters.
    static const char *const letters[10] = {"- / .", "ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU", "VWX", "YZ"};
    // The number fills the upper box and the letter group the lower band, each in its own colour.
    fitText(p, QString::number(d), QRectF(30, 4, 40, 56), ink(m, kLegend));
    const QString group = QString::fromLatin1(letters[d]);
    fitText(p, group, QRectF(10, 70, 80, 22), ink(m, QColor(0x8A, 0x1C, 0x1C)));
}

void star(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, kLegend), 9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(50, 50);
        // Three 60-unit strokes at 90, 150 and 210 degrees cross at the centre and make a
        // six-pointed star.
        p.rotate(90 + 60 * i);
        p.drawLine(QPointF(-30, 0), QPointF(30, 0));
        p.restore();
    }
}

void hash(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, kLegend), 8, Qt::SolidLine, Qt::RoundCap));
    // The two upright strokes lean, so the sign is slanted.
    p.drawLine(QPointF(40, 16), QPointF(34, 84));
    p.drawLine(QPointF(66, 16), QPointF(60, 84));
    p.drawLine(QPointF(18, 37), QPointF(84, 37));
    p.drawLine(QPointF(16, 63), QPointF(82, 63));
}

// An arrow pointing right, turned by `degrees`.
void arrow(QPainter &p, QIcon::Mode m, qreal degrees)
{
    p.save();
    p.translate(50, 50);
    p.rotate(degrees);
    p.setPen(QPen(ink(m, kLegend), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink(m, kLegend));
    // The tip is at (38, 0), the head goes back to x = 4 with a half-width of 30, and the shaft
    // has a half-width of 12 back to x = -36.
    p.drawPolygon(QPolygonF({QPointF(38, 0), QPointF(4, -30), QPointF(4, -12), QPointF(-36, -12),
                             QPointF(-36, 12), QPointF(4, 12), QPointF(4, 30)}));
    p.restore();
}

void enter(QPainter &p, QIcon::Mode m)
{
    p.setPen(QPen(ink(m, kLegend), 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A thick stroke runs down the right side and then left; the triangle drawn next ends it with
    // a head pointing left at (12, 60).
    p.drawPolyline(QPolygonF({QPointF(80, 16), QPointF(80, 60), QPointF(34, 60)}));
    p.setPen(QPen(ink(m, kLegend), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink(m, kLegend));
    p.drawPolygon(QPolygonF({QPointF(12, 60), QPointF(40, 36), QPointF(40, 84)}));
}

} // namespace

QIcon panelKeyLegend(PanelLegend legend)
{
    switch (legend) {
    case PanelLegend::Star: return varnel::glyphIcon(star);
    case PanelLegend::Hash: return varnel::glyphIcon(hash);
    // With y pointing down, -90 degrees turns the rightward arrow upward and 90 degrees turns it
    // downward.
    case PanelLegend::Up: return varnel::glyphIcon([](QPainter &p, QIcon::Mode m) { arrow(p, m, -90); });
    case PanelLegend::Down: return varnel::glyphIcon([](QPainter &p, QIcon::Mode m) { arrow(p, m, 90); });
    case PanelLegend::Left: return varnel::glyphIcon([](QPainter &p, QIcon::Mode m) { arrow(p, m, 180); });
    case PanelLegend::Right: return varnel::glyphIcon([](QPainter &p, QIcon::Mode m) { arrow(p, m, 0); });
    case PanelLegend::Enter: return varnel::glyphIcon(enter);
    default: break;
    }
    // Only Digit0 to Digit9 reach here, because every other enumerator has a case; Digit7, for
    // example, gives d = 7.
    const int d = int(legend) - int(PanelLegend::Digit0);
    return varnel::glyphIcon([d](QPainter &p, QIcon::Mode m) { digit(p, m, d); });
}

} // namespace gramon

#include "LabelInk.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtMath>
#include <QLabel>

#include <algorithm>

namespace varnel {

QMargins inkOverhang(const QFont &font, const QString &text)
{
    // Measured at the font's size and at twice it (a screen or a grab at 2x draws the glyphs
    // a little wider), plus half a pixel for where the line starts on the device's pixels.
    qreal horizontal = 0;
    qreal vertical = 0;
    const int pixels = QFontInfo(font).pixelSize();
    for (const int scale : {1, 2}) {
        QFont scaled = font;
        scaled.setPixelSize(pixels * scale);
        const QFontMetricsF fm(scaled);
        const QRectF ink = fm.tightBoundingRect(text);  // from the origin on the baseline
        horizontal = std::max({horizontal, -ink.left() / scale, (ink.right() - fm.horizontalAdvance(text)) / scale});
        vertical = std::max({vertical, (-ink.top() - fm.ascent()) / scale, (ink.bottom() - fm.descent()) / scale});
    }
    const int h = qCeil(horizontal + 0.5);
    const int v = qCeil(vertical + 0.5);
    return {h, v, h, v};
}

void holdInk(QLabel *label)
{
    label->setContentsMargins(inkOverhang(label->font(), label->text()));
}

void holdInkInFrame(QLabel *label, int padding)
{
    const QFontMetrics fm(label->font());
    const QMargins ink = inkOverhang(label->font(), label->text());
    const int around = 2 * (label->frameWidth() + label->margin());
    label->setMinimumSize(
        std::max(label->minimumWidth(),
                 fm.horizontalAdvance(label->text()) + ink.left() + ink.right() + around + 2 * padding),
        std::max(label->minimumHeight(), fm.height() + ink.top() + ink.bottom() + around));
}

} // namespace varnel

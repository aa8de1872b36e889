/*
 * Paints a lamp as a fill of its stored colour with an outlined dot in the top-left corner, and
 * SetColor keeps the colours that the next paint uses.
 */
#include "LedIndicator.h"

#include <QPainter>

namespace gramon {

CLedIndicator::CLedIndicator(int id, QWidget *parent) : QWidget(parent), colour_(palette().color(QPalette::Button))
{
    setObjectName(QString::number(id));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CLedIndicator::SetColor(const QColor &colour)
{
    colour_ = colour;
    dotColour_ = kDotColour;
}

void CLedIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), colour_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(dotColour_);
    p.setPen(QPen());  // the default pen: black, one pixel
    // The half-pixel offset centres the one-pixel pen on pixel rows, so the outline spans 0.5 to
    // 7.5 and covers pixels 0 to 7: eight pixels in all.
    p.drawEllipse(QRectF(0.5, 0.5, 7, 7));
}

} // namespace gramon

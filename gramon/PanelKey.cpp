/*
 * Paints the two widgets of the panel fronts by hand with an antialiased QPainter. A PanelKey is a
 * rounded key with a gradient and an icon or caption, or, once setEllipse has given it a valid
 * colour, a shaded ellipse. When pressed or checked, its face moves toward its shadow. hitButton
 * makes locked keys ignore clicks and limits ellipse keys to their ellipse. PanelPlate draws a
 * rounded area of one fill with a thin border.
 */
#include "PanelKey.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace gramon {

PanelKey::PanelKey(int id, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PanelKey::setEllipse(const QColor &colour)
{
    ellipse_ = colour;
    // Repaints because the key's shape and colour change.
    update();
}

QSize PanelKey::sizeHint() const
{
    const int h = fontMetrics().height();
    // Example: a font height of 16 gives a 40 by 32 key.
    return QSize(h * 5 / 2, h * 2);
}

bool PanelKey::hitButton(const QPoint &pos) const
{
    // Rejecting every position means a locked key emits no clicks, while its painting stays the
    // same.
    if (locked_)
        return false;
    if (!isEllipse())
        return QAbstractButton::hitButton(pos);
    QPainterPath shape;
    shape.addEllipse(QRectF(rect()));
    // Clicks in the corners outside the ellipse do not press the key.
    return shape.contains(pos);
}

void PanelKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A checked key is drawn as pressed, so checkable keys stay sunk.
    const bool down = isDown() || isChecked();
    const bool enabled = isEnabled();
    // The inset leaves room on the right and bottom for the shadow offset.
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1.5, -1.5);

    if (isEllipse()) {
        // A shadow under the ellipse, which sinks into it when pressed.
        QColor base = enabled ? ellipse_ : QColor(qGray(ellipse_.rgb()), qGray(ellipse_.rgb()), qGray(ellipse_.rgb()));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawEllipse(body.translated(1.2, 1.6));
        const QRectF face = down ? body.translated(0.8, 1.0) : body;
        // The highlight's centre sits up and left of the face centre, with a radius of 0.7 times
        // the face width.
        QRadialGradient g(face.center() - QPointF(face.width() * 0.18, face.height() * 0.28), face.width() * 0.7);
        g.setColorAt(0, base.lighter(down ? 115 : 140));
        g.setColorAt(1, base.darker(down ? 125 : 108));
        p.setBrush(g);
        p.setPen(QPen(base.darker(170), 1.2));
        p.drawEllipse(face);
        return;
    }

    // Example: a 38 by 30 body gives a corner radius of 5.4.
    const qreal radius = qMin(body.width(), body.height()) * 0.18;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(body.translated(1, 1.4), radius, radius);
    const QRectF face = down ? body.translated(0.6, 0.8) : body;
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    // The pressed gradient runs from dark at the top to light, the reverse of the raised key.
    if (down) {
        g.setColorAt(0, QColor(0xC8, 0xC7, 0xC1));
        g.setColorAt(1, QColor(0xE0, 0xDF, 0xDA));
    } else {
        g.setColorAt(0, QColor(0xFD, 0xFD, 0xFB));
        g.setColorAt(1, QColor(0xD6, 0xD5, 0xCF));
    }
    p.setBrush(g);
    p.setPen(QPen(enabled ? QColor(0x5E, 0x5E, 0x5A) : QColor(0xA8, 0xA8, 0xA4), 1));
    p.drawRoundedRect(face, radius, radius);

    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    // An icon takes precedence over the caption. It is drawn in the face minus 8% at the sides and
    // 10% at the top and bottom, in Disabled mode when the key is disabled.
    if (!icon().isNull()) {
        const QRectF inner = face.adjusted(face.width() * 0.08, face.height() * 0.1, -face.width() * 0.08,
                                           -face.height() * 0.1);
        icon().paint(&p, inner.toRect(), Qt::AlignCenter, mode);
    } else if (!text().isEmpty()) {
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(enabled ? QColor(0x20, 0x20, 0x20) : QColor(0xA0, 0xA0, 0x9C));
        p.drawText(face, Qt::AlignCenter, text());
    }
}

} // namespace gramon

namespace gramon {

PanelPlate::PanelPlate(const QColor &fill, const QColor &border, QWidget *parent)
    : QWidget(parent), fill_(fill), border_(border)
{
}

void PanelPlate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(fill_);
    // The half-pixel inset puts the 1-pixel border on pixel centres so the widget's edge does not
    // clip it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, 6, 6);
}

} // namespace gramon

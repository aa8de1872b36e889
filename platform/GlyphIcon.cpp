/*
 * Wraps a drawing function in a QIcon engine: each pixmap is painted afresh into a transparent
 * image, with the glyph's 100-unit box scaled to the asked size, and glyphInk lets a glyph tone
 * its colours for the disabled mode.
 */
#include "GlyphIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace varnel {

namespace {

class GlyphEngine final : public QIconEngine {
public:
    explicit GlyphEngine(Glyph glyph) : glyph_(std::move(glyph)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The glyph keeps its proportions: a 40 x 24 rect gives side 24, a shift of 8 to the right
        // and a scale of 0.24.
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 100.0, side / 100.0);
        glyph_(*painter, mode);
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Painted in device pixels (32 x 32 at scale 2 gives 64 x 64), then marked with the ratio
        // so that it shows at its logical size.
        QPixmap pm = pixmap(size * scale, mode, state);
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    QIconEngine *clone() const override { return new GlyphEngine(glyph_); }

private:
    Glyph glyph_;
};

} // namespace

QIcon glyphIcon(Glyph glyph)
{
    return QIcon(new GlyphEngine(std::move(glyph)));
}

QColor glyphInk(QIcon::Mode mode, const QColor &c)
{
    if (mode != QIcon::Disabled)
        return c;
    const int g = qGray(c.rgb());
    return QColor(g, g, g, 150);
}

} // namespace varnel

#pragma once
// Icons drawn as vectors at whatever size they are shown, so that they stay sharp at every
// scale: a glyph paints itself into a 100 x 100 box.
#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

namespace varnel {

using Glyph = std::function<void(QPainter &, QIcon::Mode)>;

// The icon that draws `glyph`, centred in a square of the shown size.
QIcon glyphIcon(Glyph glyph);
// `c` as drawn in `mode`: grey and faded when disabled.
QColor glyphInk(QIcon::Mode mode, const QColor &c);

} // namespace varnel

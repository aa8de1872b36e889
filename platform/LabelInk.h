#pragma once
// Labels that show their text whole. A label sizes itself by the font's ascent, descent and
// advances, but the ink of some glyphs reaches past them: at small sizes the accent of a capital
// (Í, Ó, È, Ź) rises a pixel above the ascent and the last letter may end a pixel past its advance,
// so that a label just as large as its line cuts them off, or the text runs onto its frame.
#include <QMargins>

class QFont;
class QLabel;
class QString;

namespace varnel {

// How far the ink of `text`, one line in `font`, reaches past its line box (its advance wide,
// ascent plus descent high); the same on both sides of an axis, so that centred text stays centred.
QMargins inkOverhang(const QFont &font, const QString &text);

// Makes room in a label without a frame for the ink of its text: its contents margins become the
// overhang, which its size hint then holds. Call it after the font and the text are set.
void holdInk(QLabel *label);

// Sets the minimum size of a framed label so that its text, its ink and `padding` on the left and
// the right fit inside its frame and margin: a centred label takes no indent.
void holdInkInFrame(QLabel *label, int padding);

} // namespace varnel

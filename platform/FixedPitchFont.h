#pragma once
// A fixed-pitch face judged by measuring. Whether fontconfig calls a face "monospace" varies
// with the installed fonts (Noto Sans Mono, say, is not flagged so although it is), so the
// flag is never asked: a face is fixed-pitch for a text when every character it may show has
// one advance width.
#include <QFont>
#include <QString>

namespace varnel {

// What the fixed-pitch texts of the programs show: digits, Latin and Cyrillic letters, the
// blank and the signs of times, dates and figures.
QString fixedPitchAlphabet();

// Whether every character of `alphabet` has the same advance in `font`.
bool hasOneAdvance(const QFont &font, const QString &alphabet = fixedPitchAlphabet());

// `wanted` when its face passes the measure over `alphabet`; else the same font in the
// system's fixed face, else in the first installed family that passes. `wanted` itself when
// none does.
QFont fixedPitchFont(const QFont &wanted, const QString &alphabet = fixedPitchAlphabet());

} // namespace varnel

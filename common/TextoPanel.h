#pragma once
// Texts the panel shows (zone and point texts) have a fixed width, filled with blanks.
#include <QString>

namespace varnel {

inline constexpr int kLongitudTextoPanel = 20;

// Filled with blanks (U+0020) to the panel's width: an empty text becomes 20 blanks, a shorter
// one gets blanks appended; one of 20 characters or more is left as it is.
QString rellenarTextoPanel(const QString &texto);

} // namespace varnel

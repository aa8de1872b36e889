#pragma once
// The monitor's icons, drawn as vectors at whatever size they are shown, so that they stay
// sharp at every scale.
#include <QIcon>

namespace gramon {

inline constexpr int IDR_MAINFRAME = 128;  // the application icon

// The icon of resource number `id` (IDR_MAINFRAME or an IDI_ number of Resources.h); a null
// icon for any other number.
QIcon monitorIcon(int id);

} // namespace gramon

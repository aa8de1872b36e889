#pragma once
// The legends of the fire-panel view's keys, drawn as vectors like the monitor's icons: the
// digits with their letter groups, the star and hash signs, the arrows and the Enter sign.
#include <QIcon>

namespace gramon {

enum class PanelLegend {
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Star, Hash, Up, Down, Left, Right, Enter,
};

QIcon panelKeyLegend(PanelLegend legend);

} // namespace gramon

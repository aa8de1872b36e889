#pragma once
// The logic events editor: one row per logic event, with its condition, ten events, the delay,
// the new event it gives and the event that cancels it.
#include "VentanaEditor.h"

namespace setvane {

inline constexpr int kStrConfLogicos = 1095;  // "Logic Event Configuration"
inline constexpr int kStrEventoLogico = 1096; // "Logic Event"
// 12900 x 5790 twips.
inline constexpr QSize kTamanoLogicos(860, 386);

// The delay a logic event stores: no number gives 0; else the nearest whole number (halves to
// even), held within 0 to 600 and taken down to whole tens, which is what the panel keeps.
qint64 comprobarDelay(const QVariant &valor);

class EvlLogicos : public VentanaEditor {
    Q_OBJECT
public:
    EvlLogicos(ProjectStore &store, QWidget *owner);

    // Binds the grid to the working copy and localises the window. False, with the message
    // shown, when the working copy cannot be read.
    bool cargar();

    RejillaEditor *rejilla() const { return rejilla_; }

private:
    RejillaEditor *rejilla_ = nullptr;
};

} // namespace setvane

#pragma once
// The general events editor: the event numbers the panel gives to four conditions of its own
// (fault, pre-alarm, muting of its sounder, evacuation). Projects from before these events lack
// their table; then the window does not open, silently.
#include "Seleccion.h" // kStrEventosGenerales
#include "VentanaEditor.h"

namespace setvane {

// 6045 x 3825 twips.
inline constexpr QSize kTamanoGenerales(403, 255);

class GeneralEventsDlg : public VentanaEditor {
    Q_OBJECT
public:
    GeneralEventsDlg(ProjectStore &store, QWidget *owner);

    // Binds the grid to the working copy and localises the window. False, without a message,
    // when the working copy or its table cannot be read.
    bool cargar();

    RejillaEditor *rejilla() const { return rejilla_; }

private:
    RejillaEditor *rejilla_ = nullptr;
};

} // namespace setvane

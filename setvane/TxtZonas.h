#pragma once
// The zone texts editor: one row per zone of the working copy's Zonas table, with the zone
// number and its text of 20 characters. The only editor whose window can be resized.
#include "VentanaEditor.h"

class QGroupBox;
class QPushButton;

namespace setvane {

inline constexpr int kStrTxtZonas = 1051;        // "Zone Texts"
inline constexpr int kStrMarcoZonas = 1052;      // "Zone Texts"
inline constexpr int kStrZona = 1053;            // "Zone"
inline constexpr int kStrTextoZona = 1054;       // "Text"
inline constexpr int kStrListadoZonas = 1055;    // "Zone Listing "
// The smallest window, 5310 x 7245 twips.
inline constexpr QSize kMinimoTxtZonas(354, 483);
// On activation the current row is this display row.
inline constexpr int kFilaMostradaZonas = 11;

class TxtZonas : public VentanaEditor {
    Q_OBJECT
public:
    TxtZonas(ProjectStore &store, QWidget *owner);

    // Binds the grid to the working copy and localises the window. False, with the message
    // shown, when the working copy cannot be read.
    bool cargar();

    RejillaEditor *rejilla() const { return rejilla_; }

protected:
    void activar() override;
    void alCerrar() override;

private:
    RejillaEditor *rejilla_ = nullptr;
    ModeloRejilla *modelo_ = nullptr;
};

} // namespace setvane

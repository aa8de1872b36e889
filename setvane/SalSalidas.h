#pragma once
// The output editors. SalReles and SalSirenas, one window class, show the panel's own relays
// or sounders (rows of Locales) above the loop modules of that kind (rows of Elementos);
// SalExtinciones shows the loops' extinguishing modules in the same kind of loop grid. Every
// output names the manoeuvre that drives it in Esquema, whose cell button opens the manoeuvre
// editor on it.
#include "VentanaEditor.h"

namespace setvane {

inline constexpr int kStrConfSirenas = 1082;     // "Sounder Configuration"
inline constexpr int kStrSirenasCentral = 1083;  // "Sounders on Panel"
inline constexpr int kStrSirenasLazo = 1084;     // "Sounders on Loop"
inline constexpr int kStrConfReles = 1089;       // "Relay Configuration"
inline constexpr int kStrRelesCentral = 1090;    // "Relays on Panel "
inline constexpr int kStrRelesLazo = 1091;       // "Relays on Loop"
inline constexpr int kStrConfExtinciones = 1182; // "Extinguishing Configuration"
inline constexpr int kStrExtincionesLazo = 1183; // "Extinguishing on Loop"

inline constexpr RangoNumero kRangoEsquema{1, 100, 1};
inline constexpr RangoNumero kRangoEvento{0, 999, 0};

// 13200 x 7980 twips.
inline constexpr QSize kTamanoSalidas(880, 532);
// 11400 x 5010 twips.
inline constexpr QSize kTamanoExtinciones(760, 334);

// What the output windows share: grids whose every store clears the unsaved flag, and the
// Esquema cell button.
class EditorSalidas : public VentanaEditor {
    Q_OBJECT
protected:
    EditorSalidas(ProjectStore &store, QWidget *owner, const QString &nombre, int titulo);

    // Binds `rejilla` to the rows of `tabla` that `filtro` selects, ordered by `orden`. Null when
    // the rows cannot be read (the message has been shown).
    ModeloRejilla *enlazar(RejillaEditor *rejilla, const QString &tabla, const QList<Columna> &columnas,
                           const QString &filtro, const QVariantList &valores, const QStringList &orden);
    // The loop grid's columns: loop, address, the type with `tipos` (code, text id), Esquema, the
    // two events under `cabecerasEvento`, and for relays the two yes/no columns.
    static QList<Columna> columnasLazo(const QList<std::pair<int, int>> &tipos, std::pair<int, int> cabecerasEvento,
                                       bool reles);

private:
    // The cell button of an Esquema cell: the cell takes its checked value and the manoeuvre
    // editor opens on it, over this window.
    void botonEsquema(RejillaEditor *rejilla, int fila);
};

class SalSalidas : public EditorSalidas {
    Q_OBJECT
public:
    enum class Tipo { Reles, Sirenas };

    SalSalidas(Tipo tipo, ProjectStore &store, QWidget *owner);

    // Binds both grids to the working copy and localises the window. False, with the message
    // shown, when the working copy cannot be read.
    bool cargar();

    Tipo tipo() const { return tipo_; }
    RejillaEditor *rejillaCentral() const { return central_; }
    RejillaEditor *rejillaLazo() const { return lazo_; }

private:
    Tipo tipo_;
    RejillaEditor *central_ = nullptr;
    RejillaEditor *lazo_ = nullptr;
};

class SalExtinciones : public EditorSalidas {
    Q_OBJECT
public:
    SalExtinciones(ProjectStore &store, QWidget *owner);

    bool cargar();

    RejillaEditor *rejilla() const { return rejilla_; }

private:
    RejillaEditor *rejilla_ = nullptr;
};

} // namespace setvane

#pragma once
// The loop editor's checks of an edited cell, dispatched by field name because its two grids
// number their columns differently. Plain functions over the row; thresholds, limits and
// conversions come from UmbralesDetector.
#include "ModeloRejilla.h"

#include <functional>
#include <optional>

namespace setvane {

inline constexpr int kStrEsModulo = 1060;   // "The device selected is a module. ..."
inline constexpr int kStrEsSensor = 1061;   // "The device selected is a sensor. ..."
// The manoeuvre a module gets when it is no extinguishing module, and the one an
// extinguishing module gets when none is free.
inline constexpr int kManiobraModulo = 5;
inline constexpr int kManiobraSinLibre = 100;
inline constexpr int kTipoExtincion = 120;
inline constexpr int kPrimeraDireccionModulo = 128;

struct ReglaLazo {
    bool modulos = false; // the module grid
    int version = -1;     // the project's schema version
    // The lowest manoeuvre no device and no panel output uses, if any (module grid only).
    std::function<std::optional<int>()> maniobraLibre;
};

// What the check asks of the grid beyond the row: lock (true) or unlock (false) the threshold
// columns, or leave them.
struct EfectoLazo {
    std::optional<bool> bloquearUmbrales;
};

// Corrects, completes or refuses an edited cell of a loop row (see ModeloRejilla's CambioCelda).
EfectoLazo comprobarCeldaLazo(CambioCelda &cambio, const ReglaLazo &regla);

// The threshold columns a grid locks and unlocks together.
QStringList columnasUmbral(const ReglaLazo &regla);

// Whether a Tipo is a detector's (one with thresholds).
bool esTipoDetector(qint64 tipo);

// "UPDATE Maniobras SET Modo = 0" for every zone of manoeuvre m, bound, on `db`.
bool anularModosManiobra(QSqlDatabase &db, int maniobra, QSqlError &error);
// The lowest free manoeuvre on `db`: none of Elementos and Locales uses it as Esquema.
std::optional<int> buscarManiobraLibre(const QSqlDatabase &db);

} // namespace setvane

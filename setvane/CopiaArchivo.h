#pragma once
// Whole-file copies of project databases. A copy never leaves half a file behind: the bytes
// go to a temporary file in the target's folder, which is then renamed into place.
#include <QString>
#include <functional>

namespace setvane {

enum class Destino {
    Reemplazar,   // replaces an existing target in one step
    SoloNuevo,    // fails when the target exists, and leaves it untouched
};

bool copiarArchivo(const QString &origen, const QString &destino, Destino modo);

// Tests only: a copy to a target for which this returns true fails before the target is touched.
void setFalloCopiaParaPruebas(std::function<bool(const QString &destino)> falla);

// Closes every open database connection of this process to `archivo`, so that a copy over
// it or from it sees a complete, settled file.
void cerrarConexiones(const QString &archivo);

} // namespace setvane

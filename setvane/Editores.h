#pragma once
// Opens the section editors for the main window's commands: each modal, owned by the main
// window, loaded afresh at every opening.
#include <QString>

namespace setvane {

class Inicio;

// Opens the editor named by its window name ("TxtZonas", "DirLazos" with its loop).
void abrirEditor(Inicio &inicio, const QString &ventana, int lazo);
// Makes the main window's editor commands open their editors.
void conectarEditores(Inicio &inicio);

} // namespace setvane

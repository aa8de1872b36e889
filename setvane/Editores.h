#pragma once
// Opens the section editors for the main window's commands: each modal, owned by the main
// window, loaded afresh at every opening.
#include "Inicio.h"

namespace setvane {

// Opens the editor (the loop editor on loop `lazo`).
void abrirEditor(Inicio &inicio, Inicio::Editor editor, int lazo);
// Makes the main window's editor commands open their editors.
void conectarEditores(Inicio &inicio);

} // namespace setvane

#pragma once
// The project commands' questions and dialogs as the user sees them: the program's message
// boxes, the new-project dialog and the open-file dialog.
#include "ProjectStore.h"

class QWidget;

namespace setvane {

class DialogosProyecto : public ProjectPrompts {
public:
    explicit DialogosProyecto(QWidget *owner) : owner_(owner) {}

    bool confirmarPerdida() override;
    bool confirmarBorrado() override;
    QString pedirNombre() override;
    QString pedirArchivo(const QString &carpeta) override;
    void mostrarMensaje(int baseId) override;

private:
    QWidget *owner_;
};

} // namespace setvane

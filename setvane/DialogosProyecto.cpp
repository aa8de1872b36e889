/*
 * Implements ProjectPrompts with the program's message boxes, the new-project dialog and a file
 * dialog for .vr7 projects, all shown over the window given at construction.
 */
#include "DialogosProyecto.h"

#include "Messages.h"
#include "NvoProyecto.h"
#include "StringTable.h"

#include <QFileDialog>

namespace setvane {

bool DialogosProyecto::confirmarPerdida()
{
    // Loss is confirmed only by OK, and deletion only by Yes; any other answer counts as no.
    return showMessage(kStrExitQuestion, owner_) == QMessageBox::Ok;
}

bool DialogosProyecto::confirmarBorrado()
{
    return showMessage(kStrDeleteQuestion, owner_) == QMessageBox::Yes;
}

QString DialogosProyecto::pedirNombre()
{
    NvoProyecto dialogo(owner_);
    dialogo.exec();
    // The name is read however the dialog was closed.
    return dialogo.NombreProyecto();
}

QString DialogosProyecto::pedirArchivo(const QString &carpeta)
{
    QFileDialog dialogo(owner_, text(kStrTituloAbrir).value_or(QString()), carpeta,
                        text(kStrFiltroConfig).value_or(QString()) + QStringLiteral("(*.vr7)"));
    dialogo.setObjectName(QStringLiteral("CommonDialog1"));
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or accepting with no file selected, gives an empty path.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

void DialogosProyecto::mostrarMensaje(int baseId)
{
    showMessage(baseId, owner_);
}

} // namespace setvane

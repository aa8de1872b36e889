/*
 * Routes each editor command of the main window to its editor. A switch picks the window type and
 * builds it on the stack with the project store and the main window as owner. It runs the window
 * modally only when its load succeeds. The loop editor differs: it loads through LazoSeleccionado
 * under a wait cursor.
 */
#include "Editores.h"

#include "DirLazos.h"
#include "EvlLogicos.h"
#include "GeneralEventsDlg.h"
#include "SalSalidas.h"
#include "TxtZonas.h"

#include <QGuiApplication>

namespace setvane {

namespace {

template <typename Ventana, typename... Args>
void abrir(Inicio &inicio, Args... args)
{
    // The extra arguments come before the store and owner, as SalSalidas takes its kind first. The
    // window is destroyed when this returns.
    Ventana editor(args..., inicio.store(), &inicio);
    if (editor.cargar())
        editor.exec();
}

} // namespace

void abrirEditor(Inicio &inicio, Inicio::Editor editor, int lazo)
{
    using E = Inicio::Editor;
    switch (editor) {
    case E::TxtZonas:
        abrir<TxtZonas>(inicio);
        return;
    case E::DirLazos: {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        DirLazos lazos(inicio.store(), &inicio);
        const bool cargado = lazos.LazoSeleccionado(lazo);
        // The cursor is restored before exec whether or not the load succeeded, so the modal
        // window runs with the normal cursor.
        QGuiApplication::restoreOverrideCursor();
        if (cargado)
            lazos.exec();
        return;
    }
    case E::SalSirenas:
        abrir<SalSalidas>(inicio, SalSalidas::Tipo::Sirenas);
        return;
    case E::SalReles:
        abrir<SalSalidas>(inicio, SalSalidas::Tipo::Reles);
        return;
    case E::SalExtinciones:
        abrir<SalExtinciones>(inicio);
        return;
    case E::EvlLogicos:
        abrir<EvlLogicos>(inicio);
        return;
    case E::GeneralEventsDlg:
        abrir<GeneralEventsDlg>(inicio);
        return;
    }
}

void conectarEditores(Inicio &inicio)
{
    // The main window is both the captured reference and the connection's context, so the
    // connection ends with it.
    QObject::connect(&inicio, &Inicio::editorSolicitado, &inicio,
                     [&inicio](Inicio::Editor editor, int lazo) { abrirEditor(inicio, editor, lazo); });
}

} // namespace setvane

#include "Editores.h"

#include "DirLazos.h"
#include "Inicio.h"
#include "TxtZonas.h"

#include <QGuiApplication>

namespace setvane {

void abrirEditor(Inicio &inicio, const QString &ventana, int lazo)
{
    if (ventana == QLatin1String("TxtZonas")) {
        TxtZonas editor(inicio.store(), &inicio);
        if (editor.cargar())
            editor.exec();
    } else if (ventana == QLatin1String("DirLazos")) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        DirLazos editor(inicio.store(), &inicio);
        const bool cargado = editor.LazoSeleccionado(lazo);
        QGuiApplication::restoreOverrideCursor();
        if (cargado)
            editor.exec();
    }
}

void conectarEditores(Inicio &inicio)
{
    QObject::connect(&inicio, &Inicio::editorSolicitado, &inicio,
                     [&inicio](const QString &ventana, int lazo) { abrirEditor(inicio, ventana, lazo); });
}

} // namespace setvane

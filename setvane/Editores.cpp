#include "Editores.h"

#include "Inicio.h"
#include "TxtZonas.h"

namespace setvane {

void abrirEditor(Inicio &inicio, const QString &ventana, int lazo)
{
    (void)lazo;
    if (ventana == QLatin1String("TxtZonas")) {
        TxtZonas editor(inicio.store(), &inicio);
        if (editor.cargar())
            editor.exec();
    }
}

void conectarEditores(Inicio &inicio)
{
    QObject::connect(&inicio, &Inicio::editorSolicitado, &inicio,
                     [&inicio](const QString &ventana, int lazo) { abrirEditor(inicio, ventana, lazo); });
}

} // namespace setvane

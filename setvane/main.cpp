// The configuration program.
#include "Inicio.h"
#include "ProgramFolder.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program folder is resolved from the executable's own path and handed to setvane::Main,
    // which builds the start window.
    const auto carpeta = varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath());
    const auto ventana = setvane::Main(carpeta);
    // The connection is queued, so quit runs later from the event loop rather than inside the code
    // that emits programaTerminado.
    QObject::connect(ventana.get(), &setvane::Inicio::programaTerminado, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}

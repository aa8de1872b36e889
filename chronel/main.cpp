// The event viewer.
#include "ChronelApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    chronel::CChronelApp theApp(varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath()));
    // A failed InitInstance ends the process with status 1, and the event loop never starts.
    if (!theApp.InitInstance())
        return 1;
    return QApplication::exec();
}

// The plan editor.
#include "EditorApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ledrix"));
    // The program folder is found from the executable's own path.
    ledrix::CEditorApp editor(varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath()));
    // The program name is left out of the arguments; a failed start ends with exit code 1.
    if (!editor.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    editor.showMainWindow();
    const int result = app.exec();
    // Runs once the event loop has ended, before the exit code is returned.
    editor.ExitInstance();
    return result;
}

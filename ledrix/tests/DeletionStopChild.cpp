// A plan editor that stops at one step of a save: it opens a project, deletes a navigation
// object, runs Save Project and, at the named step, says so on stdout and waits to be killed.
// Usage: ledrix_deletion_stop PROGRAM_FOLDER PROJECT_FILE NAVIGATION_OBJECT STEP
// A step that names a removed file gives its name without the folder ("removed XX1.prt").
#include "EditorApp.h"
#include "EditorContext.h"
#include "MainFrame.h"
#include "DrawView.h"
#include "PlanCommands.h"
#include "ProjectCommands.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace ledrix;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() != 5)
        return 2;
    const QString project = args[2];
    const QString stopAt = args[4];
    const QString projectDir = QFileInfo(project).absolutePath() + QLatin1Char('/');

    EditorContext::reset();
    CEditorApp app{varnel::ProgramFolder(args[1])};
    if (!app.InitInstance({}))
        return 3;
    app.showMainWindow();
    CProjectCommands &commands = *app.projectCommands();
    const auto stopAtStep = [&](QString step) {
        step.replace(projectDir, QString());
        if (step != stopAt)
            return;
        std::printf("stopped %s\n", qPrintable(step));
        std::fflush(stdout);
        for (;;)
            pause();
    };
    commands.askProjectFile = [&](const QString &) { return project; };
    app.mainFrame()->view()->OnCmdMsg(ID_OPEN_PROJECT);
    if (!app.project().projectOpen())
        return 4;
    // The home plan's file comes from a first save, before any step is watched.
    if (!commands.SaveProject())
        return 5;
    commands.store().stepHook = stopAtStep;
    commands.DeleteDevice(args[3].toInt());
    if (!commands.SaveProject())
        return 6;
    std::printf("saved\n");
    return 0;
}

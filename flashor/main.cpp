// flashor: the firmware upgrade wizard.
#include "CodigoAcceso.h"
#include "Language.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

// An administrator's way to change the access code: the new code comes on standard input, so
// that it shows in no process list or shell history. It runs without a display (over ssh, for
// instance), so no GUI object exists on its way.
int setAccessCode(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("flashor"));
    QTextStream in(stdin);
    QTextStream err(stderr);
    const QString code = in.readLine();
    if (code.isEmpty()) {
        err << "flashor: no access code on standard input\n";
        return 2;
    }
    if (!flashor::fijarCodigoAcceso(code)) {
        err << "flashor: cannot write the settings\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--set-access-code") == 0)
            return setAccessCode(argc, argv);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("flashor"));
    const varnel::ProgramFolder folder = varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath());
    // The wizard's own texts are English; Qt's dialogs follow the language the suite shares.
    varnel::installQtTranslations(varnel::qtLocaleOfLanguage(varnel::Language()));
    flashor::MainForm window(folder.path());
    if (!window.cargar())
        return 0;
    window.show();
    return app.exec();
}

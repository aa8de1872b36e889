// The graphic monitor.
#include "GramonApp.h"
#include "MainFrame.h"
#include "MonitorPrompts.h"
#include "PlanView.h"
#include "ProtocolLibrary.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The protocol library is linked at load time: these are its own three functions.
    const gramon::ProtocolFunctions protocol{&::ProtocolName, &::RXDecoder, &::TXDecoder};
    gramon::CGramonApp theApp(varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath()), protocol);
    gramon::MessageBoxPrompts prompts;
    const bool started = theApp.InitInstance([&](gramon::CGramonApp &a) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<gramon::CMainFrame>(a, prompts);
        prompts.setParent(frame.get());
        if (!frame->Create())
            return {};
        frame->setViewWidget(new gramon::CGramonView(*frame));
        return frame;
    });
    if (!started)
        return 1;
    return app.exec();
}

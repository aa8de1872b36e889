// The graphic monitor.
#include "GramonApp.h"
#include "MainFrame.h"
#include "MonitorPrompts.h"
#include "PlanView.h"
#include "ProtocolLibrary.h"
#include "SystemEnding.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // From before the port opens: an ending by the system saves what the monitor answered.
    gramon::SystemEnding ending;
    // The protocol library is linked at load time: these are its own three functions.
    const gramon::ProtocolFunctions protocol{&::ProtocolName, &::RXDecoder, &::TXDecoder};
    gramon::CGramonApp theApp(varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath()), protocol);
    gramon::MessageBoxPrompts prompts;
    const bool started = theApp.InitInstance([&](gramon::CGramonApp &a) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<gramon::CMainFrame>(a, prompts);
        prompts.setParent(frame.get());
        ending.setFrame(frame.get());
        if (!frame->Create())
            return {};
        frame->setViewWidget(new gramon::CGramonView(*frame));
        return frame;
    });
    // Ended by the system while the start's boxes were up: the event loop would not end again.
    if (const auto status = ending.status())
        return *status;
    if (!started)
        return 1;
    return app.exec();
}

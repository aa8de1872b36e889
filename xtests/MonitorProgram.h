#pragma once
// The graphic monitor as its main starts it, in this process, for the real-window cases: the
// application, its main window with the plan view, and message boxes for its prompts.
#include "GramonApp.h"
#include "MainFrame.h"
#include "MonitorPrompts.h"
#include "PlanView.h"
#include "ProgramFolder.h"
#include "ProtocolLibrary.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace varnel::xtest {

struct MonitorProgram {
    // On the program's thread, without waiting for the start's message boxes to be answered
    // elsewhere: they run their own loops here. `made` sees the main window before it is
    // created (to hand it to the system's ending, say). False when the start failed.
    bool start(const ProgramFolder &folder, const std::function<void(gramon::CMainFrame &)> &made = {})
    {
        const gramon::ProtocolFunctions protocol{&::ProtocolName, &::RXDecoder, &::TXDecoder};
        prompts = std::make_unique<gramon::MessageBoxPrompts>();
        app = std::make_unique<gramon::CGramonApp>(folder, protocol);
        return app->InitInstance([this, made](gramon::CGramonApp &a) -> std::unique_ptr<QWidget> {
            auto window = std::make_unique<gramon::CMainFrame>(a, *prompts);
            prompts->setParent(window.get());
            if (made)
                made(*window);
            if (!window->Create())
                return {};
            window->setViewWidget(new gramon::CGramonView(*window));
            frame = window.get();
            return window;
        });
    }
    // The window goes before the prompts it shows its boxes with.
    void reset()
    {
        frame = nullptr;
        app.reset();
        prompts.reset();
    }

    std::unique_ptr<gramon::MessageBoxPrompts> prompts;
    std::unique_ptr<gramon::CGramonApp> app;
    QPointer<gramon::CMainFrame> frame;  // the main window, once made
};

} // namespace varnel::xtest

#pragma once
// The whole plan editor (program, main window, project commands) over a temporary program
// folder, with commits that wait only briefly for a busy project file.
#include "DeviceButton.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "GraphicTestSupport.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "ProjectCommands.h"

#include <QApplication>
#include <memory>

namespace ledrix::test {

class EditorWindowTest : public GraphicFolder {
protected:
    void SetUp() override
    {
        GraphicFolder::SetUp();
        EditorContext::reset();
        app = std::make_unique<CEditorApp>(folder());
        ASSERT_TRUE(app->InitInstance({}));
        app->showMainWindow();
        QApplication::processEvents();
        commands().store().commitBusyWaitMs = 200;
    }
    void TearDown() override
    {
        app.reset();
        EditorContext::reset();
        GraphicFolder::TearDown();
    }
    CProjectCommands &commands() { return *app->projectCommands(); }
    CDrawView &view() { return *app->mainFrame()->view(); }
    // The device buttons of the plan shown, and the one of a device (none when it has none).
    QList<CDeviceButton *> buttons()
    {
        QList<CDeviceButton *> out;
        for (QWidget *w : varnel::deviceButtons(&view()))
            out << qobject_cast<CDeviceButton *>(w);
        return out;
    }
    CDeviceButton *button(int deviceId)
    {
        for (CDeviceButton *b : buttons()) {
            if (b->deviceId() == deviceId)
                return b;
        }
        return nullptr;
    }

    std::unique_ptr<CEditorApp> app;
};

} // namespace ledrix::test

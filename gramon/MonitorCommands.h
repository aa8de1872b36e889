#pragma once
// Menu 128 of the monitor and the commands behind it that are not the plan navigation's:
// View fire panel behind a password, Change the condition, the event viewer, the
// configuration behind password 2 and the additional configuration. The panel dialogs and the
// device events are reached through the frame's hooks.
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace gramon {

class CGramonView;
class CMainFrame;
class MonitorPrompts;

class CMonitorCommands : public QObject {
    Q_OBJECT
public:
    // Builds the menu into the frame's menu bar; the actions are the frame's children, named
    // by their command numbers.
    CMonitorCommands(CMainFrame &frame, MonitorPrompts &prompts);

    // The action of command `id`; null for a number the menu does not have.
    QAction *action(int id) const;
    // Gives the navigation, project and document commands to the plan view.
    void attachView(CGramonView &view);

    void OnViewFirePanel();
    void OnChangeCondition();
    void OnEventViewer();
    void OnConfiguration();
    void OnAdditionalConfig();

    // The open-file dialog of the document's Open...; "" for cancel.
    using FileChooser = std::function<QString(const QString &folder)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

private:
    QAction *addCommand(QMenu *menu, int id, int textId, int promptId = 0);
    void documentNew(CGramonView &view);
    void documentOpen(CGramonView &view);

    CMainFrame &frame_;
    MonitorPrompts &prompts_;
    FileChooser chooseFile_;
};

} // namespace gramon

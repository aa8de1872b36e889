#pragma once
// CMainFrame: the viewer's main window: the menu, the toolbar (Refresh, Print Preview, Print,
// About), the status bar with the commands' prompts, and the list view. One QAction per
// command, named by its number, shared by menu and toolbar.
#include <QMainWindow>

#include <memory>

class QAction;
class QToolBar;

namespace chronel {

class CChronelDoc;
class CChronelView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(CChronelDoc &doc, const QString &eventFile, QWidget *parent = nullptr);
    ~CMainFrame() override;

    CChronelView *view() const { return view_; }
    // The action of command `id`; null for a number the frame has no command for.
    QAction *command(int id) const;

    void OnAppAbout();

private:
    QAction *addCommand(int id, int menuText);

    CChronelView *view_ = nullptr;
    QToolBar *toolBar_ = nullptr;
};

} // namespace chronel

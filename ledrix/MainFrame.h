#pragma once
// CMainFrame: the plan editor's main window. Its one plan window, the plan view, is the
// central widget and cannot be closed; the frame carries the menu, toolbar 2 and an empty
// second toolbar, the status bar with the plan and level panes and a second status bar, and
// the accelerators.
#include <QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QMimeData;
class QStatusBar;
class QToolBar;

namespace ledrix {

class CDrawDoc;
class CDrawView;
class WidgetDocumentPrompts;

inline constexpr int kSecondToolbarHeight = 32;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CDrawDoc *document, QWidget *parent = nullptr);
    ~CMainFrame() override;

    CDrawView *view() const { return view_; }
    QToolBar *toolBar() const { return toolBar_; }
    QToolBar *secondToolBar() const { return secondToolBar_; }
    QStatusBar *secondStatusBar() const { return secondStatusBar_; }
    // The plan and level panes of the status bar.
    QLabel *planPane() const { return planPane_; }
    QLabel *levelPane() const { return levelPane_; }

    // Opens a file dropped on the window; unset, drops are refused.
    std::function<void(const QString &path)> openDocumentFile;

    // The title: the application's name and the document's title.
    void updateTitle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createMenus();
    void createToolBars();
    void createStatusBars();
    // The first local file of a drag, when a drop may open it.
    QString droppableFile(const QMimeData *data) const;

    CDrawDoc *document_;
    // In the frame's order: status bar, second status bar, second toolbar, toolbar.
    QStatusBar *statusBar_ = nullptr;
    QStatusBar *secondStatusBar_ = nullptr;
    QToolBar *secondToolBar_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    CDrawView *view_ = nullptr;
    QLabel *planPane_ = nullptr;
    QLabel *levelPane_ = nullptr;
    std::unique_ptr<WidgetDocumentPrompts> prompts_;
};

} // namespace ledrix

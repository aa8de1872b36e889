/*
 * Builds the main window around the plan view. The menus and the toolbar come from the plan
 * command tables and reuse the view's actions. An empty second toolbar sits on its own row, and
 * the status bar panes sit above a second status bar under the view. A 250 ms timer, and each
 * menu's aboutToShow, refresh the actions' enabled state through the view, and the timer also
 * refreshes the title. Key presses anywhere in the window pass an application-wide event filter
 * that maps accelerators to the view's actions, while closing and dropping files depend on whether
 * a project is open.
 */
#include "MainFrame.h"

#include "AboutBox.h"
#include "DrawDoc.h"
#include "DrawView.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "PlanCommands.h"
#include "PlanIcons.h"
#include "SummaryPages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ledrix {

namespace {
// The framework's update of menus and buttons when the program is idle.
constexpr int kIdleUpdateMs = 250;

// Makes a sunken status bar pane showing text textId, named by that number and never narrower than
// that text.
QLabel *pane(int textId, QWidget *parent)
{
    auto *label = new QLabel(text(textId), parent);
    label->setObjectName(QString::number(textId));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(label->sizeHint().width());
    return label;
}
} // namespace

CMainFrame::CMainFrame(CDrawDoc *document, QWidget *parent)
    : QMainWindow(parent), document_(document), prompts_(std::make_unique<WidgetDocumentPrompts>(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(programIcon());
    // The document asks its questions through this frame's prompts, and the destructor unsets them
    // before prompts_ is destroyed.
    document_->setPrompts(prompts_.get());

    auto *central = new QWidget(this);
    view_ = new CDrawView(document_, central);
    secondStatusBar_ = new QStatusBar(central);
    secondStatusBar_->setObjectName(QStringLiteral("statusBar2"));
    secondStatusBar_->setSizeGripEnabled(false);
    auto *emptyPane = new QLabel(secondStatusBar_);
    emptyPane->setObjectName(QStringLiteral("pane"));
    secondStatusBar_->addWidget(emptyPane, 1);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(secondStatusBar_);
    setCentralWidget(central);

    // About is the one command the frame handles itself; it is added to the view's command table.
    view_->hooks.commands.insert(ID_APP_ABOUT, [this] {
        CAboutBox about(this);
        about.exec();
    });

    createMenus();
    createToolBars();
    createStatusBars();
    setAcceptDrops(true);
    // Filtering the whole application lets the frame see key presses before the focused widget,
    // whichever child holds focus.
    qApp->installEventFilter(this);

    // This is the idle update: enabled states and the title are refreshed every kIdleUpdateMs.
    auto *idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        view_->updateCommandUI();
        updateTitle();
    });
    idle->start(kIdleUpdateMs);
    updateTitle();
    view_->setFocus();
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    document_->setPrompts(nullptr);
}

void CMainFrame::createMenus()
{
    for (const MenuColumn &column : planMenu()) {
        // Menu titles are texts at kStrMenuBase plus the column's title number, and each menu
        // re-checks its commands just before it opens.
        QMenu *menu = menuBar()->addMenu(text(kStrMenuBase + column.title));
        menu->setObjectName(QStringLiteral("menu%1").arg(int(column.title)));
        connect(menu, &QMenu::aboutToShow, view_, &CDrawView::updateCommandUI);
        for (int id : column.commands) {
            // An id of 0 in a column is a separator, and an id with no action in the view is
            // skipped.
            if (id == 0)
                menu->addSeparator();
            else if (QAction *a = view_->action(id))
                menu->addAction(a);
        }
    }
}

void CMainFrame::createToolBars()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setMovable(false);
    for (int id : toolbarButtons()) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction *a = view_->action(id);
        a->setIcon(commandIcon(id));
        toolBar_->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // The break puts the second toolbar on its own row below the first one.
    addToolBarBreak(Qt::TopToolBarArea);
    secondToolBar_ = new QToolBar(this);
    secondToolBar_->setObjectName(QStringLiteral("toolBar2"));
    secondToolBar_->setMovable(false);
    secondToolBar_->setFixedHeight(kSecondToolbarHeight);
    addToolBar(Qt::TopToolBarArea, secondToolBar_);
}

void CMainFrame::createStatusBars()
{
    statusBar_ = statusBar();
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    planPane_ = pane(kStrPlanPane, statusBar_);
    levelPane_ = pane(kStrLevelPane, statusBar_);
    statusBar_->addPermanentWidget(planPane_);
    statusBar_->addPermanentWidget(levelPane_);
    // Linux tells programs nothing about the lock keys: the panes keep their places, greyed.
    for (int i = 0; i < 3; ++i) {
        // The three lock-key panes take consecutive text ids starting at kStrIndicatorCaps.
        QLabel *lock = pane(kStrIndicatorCaps + i, statusBar_);
        lock->setEnabled(false);
        statusBar_->addPermanentWidget(lock);
    }
}

void CMainFrame::updateTitle()
{
    const QString title = text(kStrAppName) + QStringLiteral(" - ") + document_->title();
    // The title is set only when it changes, since the timer calls this every 250 ms.
    if (windowTitle() != title)
        setWindowTitle(title);
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in widgets of this window are handled, and none while a popup such as an
    // open menu holds the keyboard.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != this || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const int id = acceleratorCommand(key->key(), key->modifiers(), key->text());
    // A key with no accelerator goes on to its widget as usual.
    if (id == 0)
        return QMainWindow::eventFilter(watched, event);
    // As the framework does, an accelerator runs its command only when the command is enabled.
    view_->updateCommandUI();
    if (QAction *a = view_->action(id); a && a->isEnabled())
        a->trigger();
    // A key bound to an accelerator is consumed even when its command is disabled and nothing
    // runs.
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // If a project is open and modified, answering Cancel keeps the window open.
    if (view_->ProjectOpen() && document_->IsModified() && !askOkCancel(this, kStrExitLosesChanges)) {
        event->ignore();
        return;
    }
    // The closeProject hook runs only for an open project, after the user has agreed to close.
    if (view_->ProjectOpen() && document_->hooks.closeProject)
        document_->hooks.closeProject();
    event->accept();
}

QString CMainFrame::droppableFile(const QMimeData *data) const
{
    // A plan of a project is opened through the project; a drop would replace it unsaved.
    if (!openDocumentFile || view_->ProjectOpen() || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        // Only an existing local file is taken, and the first such URL wins.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    }
    return QString();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppableFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QString path = droppableFile(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is accepted before the file is opened, and the window is activated first.
    event->acceptProposedAction();
    activateWindow();
    openDocumentFile(path);
}

} // namespace ledrix

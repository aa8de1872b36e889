/*
 * Builds the viewer's main window around the list view, which it creates first because the
 * commands' signals are connected to it. addCommand makes each action a direct child named by its
 * command number, the menus and the toolbar then share those actions, and command() finds them
 * again by that name. The status bar's first pane follows the recordset's read signals to count
 * the rows read, and two checkable actions show and hide the toolbar and the status bar.
 */
#include "MainFrame.h"

#include "AboutDlg.h"
#include "Artwork.h"
#include "ChronelTexts.h"
#include "ChronelView.h"
#include "Resources.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace chronel {

CMainFrame::CMainFrame(CChronelDoc &doc, const QString &eventFile, QWidget *parent) : QMainWindow(parent)
{
    // Named by its resource number, as the toolbar and status bar are below, so that tests and
    // language files can find the window by that number.
    setObjectName(QString::number(IDR_MAINFRAME));
    setWindowTitle(doc.GetTitle());
    setWindowIcon(viewerIcon(IDR_MAINFRAME));

    view_ = new CChronelView(doc, eventFile, this);
    setCentralWidget(view_);

    QAction *print = addCommand(ID_FILE_PRINT, kStrItemPrint);
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *preview = addCommand(ID_FILE_PRINT_PREVIEW, kStrItemPrintPreview);
    QAction *setup = addCommand(ID_FILE_PRINT_SETUP, kStrItemPrintSetup);
    QAction *toFile = addCommand(ID_PRINT_TO_FILE, kStrItemPrintToFile);
    QAction *exit = addCommand(ID_APP_EXIT, kStrItemExit);
    QAction *refresh = addCommand(ID_REFRESH, kStrItemRefresh);
    QAction *showToolBar = addCommand(ID_VIEW_TOOLBAR, kStrItemToolBar);
    QAction *showStatusBar = addCommand(ID_VIEW_STATUS_BAR, kStrItemStatusBar);
    QAction *about = addCommand(ID_APP_ABOUT, kStrItemAbout);

    connect(print, &QAction::triggered, view_, &CChronelView::OnFilePrint);
    connect(preview, &QAction::triggered, view_, &CChronelView::OnFilePrintPreview);
    connect(setup, &QAction::triggered, view_, &CChronelView::OnFilePrintSetup);
    connect(toFile, &QAction::triggered, view_, &CChronelView::OnPrintToFile);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(refresh, &QAction::triggered, view_, &CChronelView::OnRefresh);
    connect(about, &QAction::triggered, this, &CMainFrame::OnAppAbout);

    QMenu *file = menuBar()->addMenu(text(kStrMenuFile));
    file->addActions({print, preview, setup});
    file->addSeparator();
    file->addAction(toFile);
    file->addSeparator();
    file->addAction(exit);
    menuBar()->addMenu(text(kStrMenuEdit))->addAction(refresh);
    menuBar()->addMenu(text(kStrMenuView))->addActions({showToolBar, showStatusBar});
    menuBar()->addMenu(text(kStrMenuAbout))->addAction(about);

    toolBar_ = new QToolBar(text(kStrToolBarTitle), this);
    toolBar_->setObjectName(QString::number(AFX_IDW_TOOLBAR));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->addAction(refresh);
    toolBar_->addSeparator();
    toolBar_->addActions({preview, print, about});
    addToolBar(Qt::TopToolBarArea, toolBar_);

    statusBar()->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    // Hidden while a command's prompt shows.
    auto *ready = new QLabel(text(kStrReady), statusBar());
    ready->setObjectName(QStringLiteral("ready"));
    statusBar()->addWidget(ready, 1);
    // While the list is read, the message pane counts the rows read.
    CTabla &tabla = view_->recordset();
    // The pane reads the recordset afresh at each signal. finish() clears the reader before it
    // emits readFinished, so by that signal isReading() is false and the pane shows Ready again.
    // Example: after slices of 64 and 128 rows, the pane shows the reading text with 192.
    auto showProgress = [ready, &tabla] {
        ready->setText(tabla.isReading() ? text(kStrReadingEvents).arg(tabla.rows().size()) : text(kStrReady));
    };
    connect(&tabla, &CTabla::readStarted, ready, showProgress);
    connect(&tabla, &CTabla::rowsArrived, ready, showProgress);
    connect(&tabla, &CTabla::readFinished, ready, showProgress);

    // Both bars start out shown, so their entries start ticked; toggling an entry sets its bar's
    // visibility.
    for (auto [action, bar] : {std::pair<QAction *, QWidget *>{showToolBar, toolBar_}, {showStatusBar, statusBar()}}) {
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::toggled, bar, &QWidget::setVisible);
    }
    // Closing a floating toolbar unticks its entry.
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this, showToolBar](bool) {
        // While the main window is hidden, for example as it closes, the toolbar is reported
        // invisible with it, and without this check its entry would lose its tick.
        if (!isHidden())
            showToolBar->setChecked(toolBar_->isVisible());
    });
}

CMainFrame::~CMainFrame() = default;

QAction *CMainFrame::addCommand(int id, int menuText)
{
    // The action's parent must be the frame itself, because command() searches only direct
    // children, by the number set as the object name.
    auto *action = new QAction(text(menuText), this);
    action->setObjectName(QString::number(id));
    const varnel::CommandPrompt prompt = texts().prompt(id);
    action->setStatusTip(prompt.status);
    action->setToolTip(prompt.toolTip);
    action->setIcon(commandIcon(id));
    action->setIconVisibleInMenu(false);
    return action;
}

QAction *CMainFrame::command(int id) const
{
    // Null when no direct child carries this number, including numbers that addCommand was never
    // called with.
    return findChild<QAction *>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg about(this);
    about.exec();
}

} // namespace chronel

/*
 * Builds the plan editor at start-up: the language texts first, then the main frame with its view,
 * then the command objects, each handed the project, document, frame or view, with callbacks that
 * join them; last it opens the command-line file or a new plan. Teardown resets the command
 * objects before the frame, then clears the text lookup and installs Qt translations for an empty
 * code.
 */
#include "EditorApp.h"

#include "DeviceRecords.h"
#include "InfoObjectDlg.h"
#include "DrawView.h"
#include "LedrixTexts.h"
#include "LibraryCommands.h"
#include "MainFrame.h"
#include "PlanClipboard.h"
#include "PlanPicture.h"
#include "ProjectCommands.h"
#include "QtTranslations.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace ledrix {

CEditorApp::CEditorApp(varnel::ProgramFolder folder)
    : folder_(std::move(folder)), project_(varnel::Binding::PlanEditor, QStringLiteral("ledrix"))
{
}

CEditorApp::~CEditorApp()
{
    // The command objects go before the frame whose view they were handed; member order alone
    // would remove library commands later.
    libraryCommands_.reset();
    deviceRecords_.reset();
    exchange_.reset();
    graphicCommands_.reset();
    projectCommands_.reset();
    frame_.reset();
    texts().setLookup({});
    varnel::installQtTranslations(QString());
}

bool CEditorApp::InitInstance(const QStringList &arguments)
{
    const QString code = varnel::Language();
    language_ = std::make_unique<varnel::LanguageLibrary>(texts().english(), folder_, QLatin1String(kLanguageStem), code);
    // Without a loaded language file the texts fall back to their English set.
    texts().setLanguage(language_->loaded() ? language_.get() : nullptr);
    varnel::applyInterfaceLanguage(code);
    recent_.load();

    frame_ = std::make_unique<CMainFrame>(&document_);
    frame_->view()->setProject(&project_);
    frame_->openDocumentFile = [this](const QString &path) { OpenDocumentFile(path); };
    projectCommands_ = std::make_unique<CProjectCommands>(folder_, project_, document_, *frame_, recent_);
    // Needs projectCommands_ already built, for its icon cache.
    libraryCommands_ = std::make_unique<CLibraryCommands>(project_, projectCommands_->iconCache(), *frame_->view());
    graphicCommands_ = std::make_unique<CPlanGraphicCommands>(document_, *frame_->view(), *projectCommands_);
    exchange_ = std::make_unique<CPlanExchange>(document_, *frame_->view());
    deviceRecords_ = std::make_unique<CDeviceRecords>(document_, *frame_->view(), *projectCommands_);
    // The callback reads libraryCommands_ when it runs, and it is set by now.
    deviceRecords_->chooseSymbol = [this](QWidget *, bool selectionMode) {
        return libraryCommands_->choose(selectionMode);
    };
    deviceRecords_->askInfoObject = [this](QWidget *parent, const QString &typeText, const QString &name,
                                           const QString &fileName, bool placement) {
        CInfoObjectDlg dialog(folder_.file(QLatin1String(varnel::graphic::kInformationFolder)), parent);
        dialog.m_typeText = typeText;
        dialog.m_name = name;
        dialog.m_fileName = fileName;
        dialog.m_placement = placement;
        const int result = dialog.exec();
        // Returns the dialog's result with the file name as the dialog left it.
        return InfoObjectAnswer{result, dialog.m_fileName};
    };

    if (arguments.isEmpty()) {
        document_.OnNewDocument();
        frame_->updateTitle();
        return true;
    }
    // Only the first argument is opened; further arguments are ignored.
    return OpenDocumentFile(arguments.first());
}

void CEditorApp::showMainWindow()
{
    frame_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    // The whole screen also where no window manager maximises windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame_->setGeometry(screen->availableGeometry());
    frame_->showMaximized();
}

bool CEditorApp::OpenDocumentFile(const QString &path)
{
    if (!document_.OnOpenDocument(path))
        return false;
    // The title, the recent list and the window title change only once the file has opened; the
    // list stores its absolute path.
    document_.SetTitle(QFileInfo(path).fileName());
    recent_.add(path);
    frame_->updateTitle();
    return true;
}

void CEditorApp::ExitInstance()
{
    recent_.save();
}

} // namespace ledrix

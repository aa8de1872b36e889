/*
 * Builds and tears down the viewer. InitInstance reads the Language value, loads that language
 * file from the program folder and installs it for the viewer's texts and for Qt's own. It then
 * creates the document and the main frame over the event file of the current directory, and starts
 * the view's first read. ExitInstance undoes this, window before document, and falls back to the
 * English-only library. The destructor calls ExitInstance, so it must stay harmless when it runs a
 * second time.
 */
#include "ChronelApp.h"

#include "ChronelTexts.h"
#include "ChronelView.h"
#include "EventDatabase.h"
#include "MainFrame.h"
#include "QtTranslations.h"

#include <QDir>
#include <QLoggingCategory>

namespace chronel {

namespace {
Q_LOGGING_CATEGORY(lcViewerApp, "varnel.viewer", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
} // namespace

// Until InitInstance runs, the library holds only the English table.
CChronelApp::CChronelApp(varnel::ProgramFolder folder)
    : folder_(std::move(folder)), library_(std::make_unique<varnel::LanguageLibrary>(texts().english()))
{
}

CChronelApp::~CChronelApp()
{
    ExitInstance();
}

bool CChronelApp::InitInstance()
{
    languageCode_ = varnel::Language();
    library_ = std::make_unique<varnel::LanguageLibrary>(texts().english(), folder_, QLatin1String(kLanguageFileStem),
                                                         languageCode_);
    texts().setLanguage(library_.get());
    varnel::applyInterfaceLanguage(languageCode_);
    qCDebug(lcViewerApp) << "language" << languageCode_ << "file" << library_->fileName() << "loaded"
                         << library_->loaded();

    // The document is built after the language is set, so its title is read in the interface
    // language.
    doc_ = std::make_unique<CChronelDoc>();
    // A bare name, as the monitor gives it: the file of the current directory.
    const QString eventFile = QDir::current().absoluteFilePath(QLatin1String(varnel::kEventDatabaseFile));
    frame_ = std::make_unique<CMainFrame>(*doc_, eventFile);
    frame_->showMaximized();
    frame_->view()->OnInitialUpdate();
    return true;
}

void CChronelApp::ExitInstance()
{
    // The frame goes before the document, because its view holds a reference to doc_.
    frame_.reset();
    doc_.reset();
    texts().setLanguage(nullptr);
    library_ = std::make_unique<varnel::LanguageLibrary>(texts().english());
    varnel::installQtTranslations(QString());
}

} // namespace chronel

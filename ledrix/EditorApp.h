#pragma once
// CEditorApp: the plan editor's start and end. Start-up loads the texts of the `Language`
// value (English without a language file) and sets the ANSI code page from it, reads the
// profile, makes the plan document, the main window and its plan view, and opens the file
// named on the command line or a new empty plan.
#include "DrawDoc.h"
#include "EditorProfile.h"
#include "GraphicProject.h"
#include "Language.h"
#include "ProgramFolder.h"

#include <QStringList>
#include <memory>

namespace ledrix {

class CLibraryCommands;
class CDeviceRecords;
class CMainFrame;
class CPlanExchange;
class CPlanGraphicCommands;
class CProjectCommands;

// The stem of the plan editor's language files: "ledrixen_<CODE>.txt".
inline constexpr char kLanguageStem[] = "ledrixen";

class CEditorApp {
public:
    explicit CEditorApp(varnel::ProgramFolder folder);
    // Gives up the language file's texts.
    ~CEditorApp();
    CEditorApp(const CEditorApp &) = delete;
    CEditorApp &operator=(const CEditorApp &) = delete;

    // `arguments` without the program's name. False when the program must end: a file named
    // on the command line that does not open.
    bool InitInstance(const QStringList &arguments);
    // Shows the main window maximised, without minimise and maximise buttons.
    void showMainWindow();
    // Saves the recent-file list.
    void ExitInstance();

    // Opens a plan file into the document; false (after the document's message) on failure.
    bool OpenDocumentFile(const QString &path);

    const varnel::ProgramFolder &folder() const { return folder_; }
    const varnel::LanguageLibrary &language() const { return *language_; }
    CDrawDoc &document() { return document_; }
    varnel::GraphicProject &project() { return project_; }
    CMainFrame *mainFrame() const { return frame_.get(); }
    CProjectCommands *projectCommands() const { return projectCommands_.get(); }
    CPlanGraphicCommands *graphicCommands() const { return graphicCommands_.get(); }
    CPlanExchange *exchange() const { return exchange_.get(); }
    CDeviceRecords *deviceRecords() const { return deviceRecords_.get(); }
    RecentFileList &recentFiles() { return recent_; }
    CLibraryCommands *libraryCommands() const { return libraryCommands_.get(); }

private:
    varnel::ProgramFolder folder_;
    std::unique_ptr<varnel::LanguageLibrary> language_;
    varnel::GraphicProject project_;
    RecentFileList recent_;
    CDrawDoc document_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CProjectCommands> projectCommands_;
    std::unique_ptr<CLibraryCommands> libraryCommands_;
    std::unique_ptr<CPlanGraphicCommands> graphicCommands_;
    std::unique_ptr<CPlanExchange> exchange_;
    std::unique_ptr<CDeviceRecords> deviceRecords_;
};

} // namespace ledrix

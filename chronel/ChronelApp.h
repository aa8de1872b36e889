#pragma once
// The viewer's application object: the interface language and its texts, then the main
// window, shown maximised, over the event log "Event.mdb" of the current directory (the
// monitor starts the viewer in its own folder).
#include "ChronelDoc.h"
#include "Language.h"
#include "ProgramFolder.h"

#include <QString>

#include <memory>

namespace chronel {

// The language file: "chronellen_<CODE>.txt" in the program folder.
inline constexpr char kLanguageFileStem[] = "chronellen";

class CMainFrame;

class CChronelApp {
public:
    // `folder`: the program folder, where the language files are.
    explicit CChronelApp(varnel::ProgramFolder folder);
    ~CChronelApp();
    CChronelApp(const CChronelApp &) = delete;
    CChronelApp &operator=(const CChronelApp &) = delete;

    // The start, in order: the Language value and its language file, the document, the main
    // window, shown maximised, and the list read from "Event.mdb" in the current directory.
    // A database that cannot be read is told in a message box; the window opens all the same.
    bool InitInstance();
    // Closes the window and frees the language file; the texts are English again.
    void ExitInstance();

    const varnel::ProgramFolder &programFolder() const { return folder_; }
    // The Language value as read at start ("" when missing or not usable).
    const QString &languageCode() const { return languageCode_; }
    const varnel::LanguageLibrary &languageLibrary() const { return *library_; }
    CMainFrame *mainFrame() const { return frame_.get(); }

private:
    varnel::ProgramFolder folder_;
    QString languageCode_;
    std::unique_ptr<varnel::LanguageLibrary> library_;
    std::unique_ptr<CChronelDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace chronel

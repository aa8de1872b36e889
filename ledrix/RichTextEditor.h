#pragma once
// Starting the rich-text editor on an information file. The program is the one named by
// "Settings"/"RichTextEditor" in the editor's profile; a bare name is looked up on PATH and
// run by its absolute path, with the file's path as its one argument and no shell between, so
// no character of a file name can run a command. Without a setting the desktop opens the file
// with its default application for it. The editor does not wait for the program.
#include <QString>
#include <QUrl>
#include <functional>

namespace ledrix {

inline constexpr char kRichTextEditorKey[] = "RichTextEditor";

// The absolute path of the program a setting names, or empty when there is none: a bare name
// is looked up on PATH, a path must be absolute and name an executable file.
QString resolveEditorProgram(const QString &setting);

// Starts the editor on `filePath` in `workingFolder`; false when it cannot start.
bool startRichTextEditor(const QString &filePath, const QString &workingFolder);

// What opens a file when no editor is set; by default the desktop's opener. Tests replace it.
using DesktopOpener = std::function<bool(const QUrl &file)>;
void setDesktopOpener(DesktopOpener opener);

} // namespace ledrix

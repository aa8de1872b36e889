/*
 * Chooses how to open an information file: a program named by the profile setting, run directly
 * with the file path, or, when the setting is blank, a desktop opener held in a function-local
 * static that tests may replace.
 */
#include "RichTextEditor.h"

#include "EditorProfile.h"
#include "Process.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ledrix {

namespace {

DesktopOpener &desktopOpener()
{
    static DesktopOpener opener;
    return opener;
}

} // namespace

QString resolveEditorProgram(const QString &setting)
{
    const QString program = setting.trimmed();
    if (program.isEmpty())
        return {};
    // A name with no slash, such as "editor", is searched for on PATH; findExecutable gives an
    // empty string when nothing is found, and the start then fails.
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    // A relative path such as "bin/edit" is refused rather than resolved against the current
    // folder.
    if (!QDir::isAbsolutePath(program))
        return {};
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

bool startRichTextEditor(const QString &filePath, const QString &workingFolder)
{
    const QVariant value = openProfileSection(QLatin1String(kProfileSettings))->value(QLatin1String(kRichTextEditorKey));
    // An INI value written by hand with a comma in it reads as a list.
    const QString setting = value.typeId() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(", "))
                                                                      : value.toString();
    if (setting.trimmed().isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(filePath);
        // An empty std::function tests false, so the desktop services open the file unless an
        // opener has been set.
        if (const DesktopOpener &opener = desktopOpener())
            return opener(url);
        return QDesktopServices::openUrl(url);
    }
    const QString program = resolveEditorProgram(setting);
    return !program.isEmpty() && varnel::startProgram(program, {filePath}, workingFolder);
}

void setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = std::move(opener);
}

} // namespace ledrix

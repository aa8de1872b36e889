/*
 * Keeps the recent-file list in the profile as values File1 to File<kRecentFileCount>, newest
 * first.
 */
#include "EditorProfile.h"

#include "SettingsStore.h"

#include <QFileInfo>

namespace ledrix {

std::unique_ptr<QSettings> openProfileSection(const QString &section)
{
    return varnel::openKey(QLatin1String(kProfileKey) + QLatin1Char('\\') + section);
}

void RecentFileList::load()
{
    files_.clear();
    const auto section = openProfileSection(QLatin1String(kRecentFileSection));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = section->value(QStringLiteral("File%1").arg(i)).toString();
        // Empty and repeated entries are skipped, so a gap does not end the list.
        if (!path.isEmpty() && !files_.contains(path))
            files_.append(path);
    }
}

void RecentFileList::save() const
{
    const auto section = openProfileSection(QLatin1String(kRecentFileSection));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        // Keys past the list's end are removed, so a shorter list leaves no stale entries.
        if (i <= files_.size())
            section->setValue(key, files_.at(i - 1));
        else
            section->remove(key);
    }
}

void RecentFileList::add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Adding a known file moves it to the front; the oldest beyond kRecentFileCount drop off.
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > kRecentFileCount)
        files_.removeLast();
}

} // namespace ledrix

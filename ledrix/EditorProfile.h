#pragma once
// The plan editor's profile under "Software\VARNEL\Plan Editor": the recent-file list and the
// print preview's page count.
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace ledrix {

inline constexpr char kProfileKey[] = "Software\\VARNEL\\Plan Editor";
inline constexpr char kProfileSettings[] = "Settings";
inline constexpr char kPreviewPages[] = "PreviewPages";
inline constexpr char kRecentFileSection[] = "Recent File List";
inline constexpr int kRecentFileCount = 4;

// One section of the profile.
std::unique_ptr<QSettings> openProfileSection(const QString &section);

// The recent-file list: "File1" (newest) to "File4" of its section.
class RecentFileList {
public:
    void load();
    void save() const;
    // Moves `path` to the top; the oldest entry falls off.
    void add(const QString &path);
    const QStringList &files() const { return files_; }

private:
    QStringList files_;
};

} // namespace ledrix

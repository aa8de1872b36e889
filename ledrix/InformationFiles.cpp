/*
 * Checks information-file names, lists the folder's ".rtf" files and completes a typed name to an
 * existing or newly created empty ".rtf" file. Names are kept bare and joined to the folder by
 * filePath; hasFile and completeName both refuse names that isValidInformationName or
 * varnel::isPlainName reject before touching the file system.
 */
#include "InformationFiles.h"

#include "ProgramFolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace ledrix {

namespace {
constexpr char kForbidden[] = "\"*/:<>?\\|";
constexpr char kRtfExtension[] = ".rtf";
} // namespace

bool isValidInformationName(const QString &name)
{
    // Each of the nine forbidden characters is searched for in turn; the empty name contains none
    // and passes.
    for (const char c : std::string_view(kForbidden)) {
        if (name.contains(QLatin1Char(c)))
            return false;
    }
    return true;
}

QString usableStoredFileName(const QString &stored)
{
    if (stored.isEmpty() || !isValidInformationName(stored) || !varnel::isPlainName(stored))
        return {};
    return stored;
}

QString InformationFolder::filePath(const QString &name) const
{
    return folder_ + QLatin1Char('/') + name;
}

bool InformationFolder::hasFile(const QString &name) const
{
    return !usableStoredFileName(name).isEmpty() && QFileInfo(filePath(name)).isFile();
}

QStringList InformationFolder::rtfFiles() const
{
    QDir dir(folder_);
    // Hidden and system files are listed as well.
    QStringList names = dir.entryList({QStringLiteral("*") + QLatin1String(kRtfExtension)},
                                      QDir::Files | QDir::Hidden | QDir::System);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted by locale collation ignoring case, so "b.rtf" follows "A.rtf".
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator(a, b); });
    return names;
}

QString InformationFolder::completeName(const QString &name, bool *present) const
{
    QString completed = name;
    // "notes" becomes "notes.rtf" and "notes.RTF" stays; "myrtf" also stays, as only the last
    // three characters are tested.
    if (name.right(3).toUpper() != QLatin1String("RTF"))
        completed += QLatin1String(kRtfExtension);
    if (!varnel::isPlainName(completed) || !isValidInformationName(completed)) {
        if (present)
            *present = false;
        return completed;
    }
    // Creates the folder when missing; a failed creation shows up as present being false.
    QDir().mkpath(folder_);
    QFile file(filePath(completed));
    // NewOnly: a file that is there keeps its content.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
    if (present)
        *present = QFileInfo(file.fileName()).isFile();
    return completed;
}

bool InformationFolder::makeEditable(const QString &name) const
{
    QFile file(filePath(name));
    // Adds owner read and write to the current permissions and keeps every other bit.
    return file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace ledrix

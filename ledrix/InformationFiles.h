#pragma once
// The rich-text files of information objects, kept by name alone in the program's
// "Information" folder: the names the information dialog takes, their completion to an
// ".rtf" file, and the list the dialog offers.
#include <QString>
#include <QStringList>

namespace ledrix {

// Offered in placement mode when the device has no usable file yet and this one exists.
inline constexpr char kDefaultInformationFile[] = "information.rtf";

// A name the dialog takes: none of " * / : < > ? \ |. The empty name is valid.
bool isValidInformationName(const QString &name);
// A FileName read from a project that may stand in a path: valid for the dialog and one plain
// name (not "." or "..", no separator or NUL). Anything else is treated as empty.
QString usableStoredFileName(const QString &stored);

class InformationFolder {
public:
    explicit InformationFolder(QString folder) : folder_(std::move(folder)) {}

    const QString &path() const { return folder_; }
    QString filePath(const QString &name) const;
    // A regular file of that name lies in the folder.
    bool hasFile(const QString &name) const;
    // The names of the ".rtf" files (any case), sorted as the dialog's list shows them.
    QStringList rtfFiles() const;
    // Appends ".rtf" unless the name's last three characters are "rtf" in any case, then
    // creates that file empty when it is missing; an existing file is never truncated. Returns
    // the completed name; `present` tells whether its file is there afterwards.
    QString completeName(const QString &name, bool *present = nullptr) const;
    // Makes the file readable and writable by its owner, so an editor can save it.
    bool makeEditable(const QString &name) const;

private:
    QString folder_;
};

} // namespace ledrix

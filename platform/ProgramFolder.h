#pragma once
// The folder a program runs from; the programs keep their templates, projects and
// logs beside themselves. Computed once in main and passed down.
#include <QString>

namespace varnel {

// One plain file or folder name: not empty, not "." or "..", no separator ('/' or '\\') or NUL.
// Names from users and files pass this before they become part of a path.
bool isPlainName(const QString &name);

class ProgramFolder {
public:
    explicit ProgramFolder(QString path);
    static ProgramFolder ofExecutable(const QString &executablePath);

    const QString &path() const { return path_; }
    // A file or folder inside the program folder; throws HostError (PathNotFound) for a
    // relative name that would leave it (absolute names, "..").
    QString file(const QString &relativeName) const;

private:
    QString path_;
};

} // namespace varnel

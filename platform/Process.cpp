/*
 * Starts a program detached after checking that its path is absolute and names an executable file,
 * so no search path is consulted.
 */
#include "Process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace varnel {

bool startProgram(const QString &absolutePath, const QStringList &arguments,
                  const QString &workingDirectory)
{
    if (!QDir::isAbsolutePath(absolutePath))
        return false;
    const QFileInfo info(absolutePath);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(absolutePath, arguments, workingDirectory);
}

} // namespace varnel

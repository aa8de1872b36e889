#include "ProgramFolder.h"

#include "HostError.h"

#include <QDir>
#include <QFileInfo>

namespace varnel {

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

ProgramFolder::ProgramFolder(QString path) : path_(QDir::cleanPath(QFileInfo(path).absoluteFilePath())) {}

ProgramFolder ProgramFolder::ofExecutable(const QString &executablePath)
{
    return ProgramFolder(QFileInfo(executablePath).absolutePath());
}

QString ProgramFolder::file(const QString &relativeName) const
{
    const QString joined = QDir::cleanPath(path_ + QLatin1Char('/') + relativeName);
    if (relativeName.isEmpty() || QDir::isAbsolutePath(relativeName) ||
        !joined.startsWith(path_ + QLatin1Char('/')))
        throw HostError::runtime(HostError::PathNotFound,
                                 QStringLiteral("Path not found: %1").arg(relativeName));
    return joined;
}

} // namespace varnel

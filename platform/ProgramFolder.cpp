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
    // Judged on the name itself, so that the root folder, where ".." leads nowhere, refuses
    // the same names as any other.
    const QString inside = QDir::cleanPath(relativeName);
    if (relativeName.isEmpty() || QDir::isAbsolutePath(relativeName) || inside == QLatin1String(".") ||
        inside == QLatin1String("..") || inside.startsWith(QLatin1String("../")))
        throw HostError::runtime(HostError::PathNotFound,
                                 QStringLiteral("Path not found: %1").arg(relativeName));
    // The root folder already ends in its separator.
    return path_.endsWith(QLatin1Char('/')) ? path_ + inside : path_ + QLatin1Char('/') + inside;
}

} // namespace varnel

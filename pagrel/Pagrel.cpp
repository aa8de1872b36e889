#include "Pagrel.h"

#include "Language.h"
#include "NumberedTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

static void initStringResources()
{
    Q_INIT_RESOURCE(pagrel_strings);
}

namespace pagrel {

namespace {
QString text(int id)
{
    static const varnel::NumberedTexts table = [] {
        initStringResources();
        varnel::NumberedTexts t;
        t.addFile(QStringLiteral(":/pagrel/strings/en.txt"));
        return t;
    }();
    return table.string(id).value_or(QString());
}
} // namespace

const Manual &chooseManual(const QString &language)
{
    for (const Manual &m : kManuals) {
        if (language == QLatin1String(m.code))
            return m;
    }
    return kManuals[0];
}

int keepManual(const QString &manualFolder, const Manual &chosen, QTextStream &err)
{
    const QString neutral = manualFolder + QLatin1Char('/') + QLatin1String(kNeutralManual);
    if (!QFileInfo(manualFolder).isDir()) {
        err << text(kStrNoFolder).arg(manualFolder) << Qt::endl;
        return kExitNoManual;
    }
    // The chosen copy first: the others go only once it is the neutral manual, so a failure
    // never leaves the folder without a manual.
    const QString path = manualFolder + QLatin1Char('/') + QLatin1String(chosen.file);
    // Only a regular file is a manual, seen without following a link: a folder, a link or a
    // pipe under its name would take the neutral name and leave no manual once the others go.
    struct stat status {};
    const bool found = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    const int lookupError = found ? 0 : errno;
    if (!found || !S_ISREG(status.st_mode)) {
        if (QFileInfo(neutral).isFile())
            return kExitDone;  // a second run: the manual already has its name
        if (!found && lookupError != ENOENT)
            err << text(kStrManualUnreadable).arg(path, QString::fromLocal8Bit(std::strerror(lookupError)));
        else if (!found)
            err << text(kStrManualMissing).arg(path);
        else if (S_ISDIR(status.st_mode))
            err << text(kStrManualIsFolder).arg(path);
        else if (S_ISLNK(status.st_mode))
            err << text(kStrManualIsLink).arg(path);
        else
            err << text(kStrManualIsSpecial).arg(path);
        err << Qt::endl;
        return kExitNoManual;
    }
    // rename(2) replaces the neutral file in one step, so a manual is always there.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(neutral).constData()) != 0) {
        err << text(kStrRenameFailed).arg(path, neutral, QString::fromLocal8Bit(std::strerror(errno))) << Qt::endl;
        return kExitNoManual;
    }
    for (const Manual &m : kManuals) {
        if (&m != &chosen)
            QFile::remove(manualFolder + QLatin1Char('/') + QLatin1String(m.file));
    }
    return kExitDone;
}

int run(const QStringList &arguments, QTextStream &err)
{
    // Without a folder every name would start at the root of the file system.
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        err << text(kStrUsage) << Qt::endl;
        return kExitUsage;
    }
    const QString manualFolder = arguments.first();
    const varnel::StoredLanguage stored = varnel::readStoredLanguage();
    if (stored.kind == varnel::StoredLanguage::NotText) {
        err << text(kStrValueNotText)
                   .arg(QLatin1String(varnel::kLanguageValue), QLatin1String(varnel::kLanguageKey), stored.typeName)
            << Qt::endl;
        return kExitValueNotText;
    }
    return keepManual(manualFolder, chooseManual(stored.text), err);
}

} // namespace pagrel

#include "Pagrel.h"

#include "Language.h"
#include "NumberedTexts.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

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

void keepManual(const QString &manualFolder, const Manual &chosen)
{
    const QString neutral = manualFolder + QLatin1Char('/') + QLatin1String(kNeutralManual);
    for (const Manual &m : kManuals) {
        const QString path = manualFolder + QLatin1Char('/') + QLatin1String(m.file);
        if (&m == &chosen) {
            // rename(2) replaces the neutral file in one step, so a manual is always there.
            std::rename(QFile::encodeName(path).constData(), QFile::encodeName(neutral).constData());
        } else {
            QFile::remove(path);
        }
    }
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
    keepManual(manualFolder, chooseManual(stored.text));
    return kExitDone;
}

} // namespace pagrel

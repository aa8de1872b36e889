#include "StringTable.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <limits>

// Resources of a static library are linked in only when something refers to them.
static void initStringResources()
{
    Q_INIT_RESOURCE(setvane_strings);
}

namespace setvane {

StringTable StringTable::fromResources(QStringList *errors)
{
    initStringResources();
    StringTable table;
    const QDir dir(QStringLiteral(":/setvane/strings"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty() && errors)
        errors->append(QStringLiteral("no string files in %1").arg(dir.path()));
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            if (errors)
                errors->append(QStringLiteral("%1: cannot be read").arg(f.fileName()));
            continue;
        }
        table.addData(QString::fromUtf8(f.readAll()), name, errors);
    }
    return table;
}

const StringTable &StringTable::program()
{
    static const StringTable table = [] {
        QStringList errors;
        StringTable t = fromResources(&errors);
        for (const QString &e : errors)
            qWarning("string table: %s", qUtf8Printable(e));
        return t;
    }();
    return table;
}

std::optional<QString> StringTable::text(qint64 baseId, qint64 language) const
{
    // Ids are small; anything that would overflow is simply not in the table.
    constexpr qint64 limit = qint64(1) << 40;
    if (baseId <= -limit || baseId >= limit || language <= -limit || language >= limit)
        return std::nullopt;
    return string(baseId + kLanguageStride * language);
}

namespace {
int g_idioma = kSpanish; // like every program-wide number before the settings are read
QString g_appTitle;
} // namespace

int Idioma()
{
    return g_idioma;
}

void setIdioma(int index)
{
    g_idioma = index;
}

std::optional<QString> text(qint64 baseId)
{
    return StringTable::program().text(baseId, g_idioma);
}

const QString &AppTitle()
{
    return g_appTitle;
}

void loadAppTitle()
{
    if (const auto t = text(kStrAppTitle))
        g_appTitle = *t;
}

} // namespace setvane

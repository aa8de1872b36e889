#include "LedrixTexts.h"

#include "NumberedTexts.h"

static void initStringResources()
{
    Q_INIT_RESOURCE(ledrix_strings);
}

namespace ledrix {

namespace {

LanguageLookup &languageLookup()
{
    static LanguageLookup lookup;
    return lookup;
}

// The files write the tab before a menu entry's key and the break between a command's status
// text and its tool tip as "\t" and "\n".
QString decoded(QString t)
{
    t.replace(QLatin1String("\\t"), QLatin1String("\t"));
    t.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return t;
}

} // namespace

const varnel::NumberedTexts &englishTexts()
{
    static const varnel::NumberedTexts table = [] {
        initStringResources();
        varnel::NumberedTexts t;
        t.addFile(QStringLiteral(":/ledrix/strings/en.txt"));
        return t;
    }();
    return table;
}

std::optional<QString> englishText(int id)
{
    if (std::optional<QString> t = englishTexts().string(id))
        return decoded(*t);
    return std::nullopt;
}

QString text(int id)
{
    if (const LanguageLookup &lookup = languageLookup()) {
        if (std::optional<QString> t = lookup(id))
            return decoded(*t);
    }
    return englishText(id).value_or(QString());
}

void setLanguageLookup(LanguageLookup lookup)
{
    languageLookup() = std::move(lookup);
}

} // namespace ledrix

#include "LedrixTexts.h"

#include "ProgramTexts.h"

static void initStringResources()
{
    Q_INIT_RESOURCE(ledrix_strings);
}

namespace ledrix {

namespace {
varnel::ProgramTexts &texts()
{
    static varnel::ProgramTexts table(QStringLiteral(":/ledrix/strings/en.txt"), initStringResources);
    return table;
}
} // namespace

const varnel::NumberedTexts &englishTexts()
{
    return texts().english();
}

std::optional<QString> englishText(int id)
{
    return englishTexts().string(id);
}

QString text(int id)
{
    return texts().text(id);
}

void setLanguageLookup(LanguageLookup lookup)
{
    texts().setLookup(std::move(lookup));
}

} // namespace ledrix

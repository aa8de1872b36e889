#include "GramonTexts.h"

#include "ProgramTexts.h"

static void initStringResources()
{
    Q_INIT_RESOURCE(gramon_strings);
}

namespace gramon {

namespace {
varnel::ProgramTexts &texts()
{
    static varnel::ProgramTexts table(QStringLiteral(":/gramon/strings/en.txt"), initStringResources);
    return table;
}
} // namespace

const varnel::NumberedTexts &englishTexts()
{
    return texts().english();
}

void setLanguageLibrary(const varnel::LanguageLibrary *library)
{
    texts().setLanguage(library);
}

bool hasText(int id)
{
    return texts().string(id).has_value();
}

QString text(int id)
{
    return texts().text(id);
}

} // namespace gramon

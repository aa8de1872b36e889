#include "GramonTexts.h"

#include "Language.h"
#include "NumberedTexts.h"

static void initStringResources()
{
    Q_INIT_RESOURCE(gramon_strings);
}

namespace gramon {

namespace {
const varnel::LanguageLibrary *g_library = nullptr;
} // namespace

const varnel::NumberedTexts &englishTexts()
{
    static const varnel::NumberedTexts table = [] {
        initStringResources();
        varnel::NumberedTexts t;
        t.addFile(QStringLiteral(":/gramon/strings/en.txt"));
        return t;
    }();
    return table;
}

void setLanguageLibrary(const varnel::LanguageLibrary *library)
{
    g_library = library;
}

bool hasText(int id)
{
    return g_library ? g_library->string(id).has_value() : englishTexts().string(id).has_value();
}

QString text(int id)
{
    return g_library ? g_library->text(id) : englishTexts().string(id).value_or(QString());
}

} // namespace gramon

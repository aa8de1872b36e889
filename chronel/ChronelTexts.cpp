#include "ChronelTexts.h"

#include "Language.h"
#include "NumberedTexts.h"

static void initStringResources()
{
    Q_INIT_RESOURCE(chronel_strings);
}

namespace chronel {

namespace {

const varnel::LanguageLibrary *g_library = nullptr;

// A prompt's part: 0 the status text, 1 the tooltip (the status text when there is none).
QString promptPart(int commandId, int part)
{
    const QStringList parts = text(commandId).split(QLatin1String("\\n"));
    return parts.value(part, parts.value(0));
}

} // namespace

const varnel::NumberedTexts &englishTexts()
{
    static const varnel::NumberedTexts table = [] {
        initStringResources();
        varnel::NumberedTexts t;
        t.addFile(QStringLiteral(":/chronel/strings/en.txt"));
        return t;
    }();
    return table;
}

void setLanguageLibrary(const varnel::LanguageLibrary *library)
{
    g_library = library;
}

QString text(int id)
{
    return g_library ? g_library->text(id) : englishTexts().string(id).value_or(QString());
}

QString statusPrompt(int commandId)
{
    return promptPart(commandId, 0);
}

QString toolTipPrompt(int commandId)
{
    return promptPart(commandId, 1);
}

} // namespace chronel

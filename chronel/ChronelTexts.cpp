#include "ChronelTexts.h"

#include "ProgramTexts.h"

static void initStringResources()
{
    Q_INIT_RESOURCE(chronel_strings);
}

namespace chronel {

namespace {
varnel::ProgramTexts &texts()
{
    static varnel::ProgramTexts table(QStringLiteral(":/chronel/strings/en.txt"), initStringResources);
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

QString text(int id)
{
    return texts().text(id);
}

QString statusPrompt(int commandId)
{
    return texts().prompt(commandId).status;
}

QString toolTipPrompt(int commandId)
{
    return texts().prompt(commandId).toolTip;
}

} // namespace chronel

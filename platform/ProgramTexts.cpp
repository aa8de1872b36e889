/*
 * Splits command prompts at their first line break and looks texts up in the language lookup
 * before the English table.
 */
#include "ProgramTexts.h"

namespace varnel {

CommandPrompt splitCommandPrompt(const QString &prompt)
{
    const qsizetype cut = prompt.indexOf(QLatin1Char('\n'));
    if (cut < 0)
        return {prompt, prompt};
    return {prompt.left(cut), prompt.mid(cut + 1)};
}

ProgramTexts::ProgramTexts(const QString &englishFile, void (*registerResource)())
{
    // Must precede addFile, which reads from the registered resource.
    registerResource();
    english_.addFile(englishFile);
}

std::optional<QString> ProgramTexts::string(int id) const
{
    if (lookup_) {
        if (std::optional<QString> t = lookup_(id))
            return t;
    }
    return english_.string(id);
}

} // namespace varnel

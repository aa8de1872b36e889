#pragma once
// A program's texts by number: its English table, compiled in, and the language file loaded for
// the interface language, asked first. Each of the graphic programs keeps one for the process,
// its texts(), behind its own text() (VARNEL_PROGRAM_TEXTS below). Texts come with their line
// breaks and tabs decoded (NumberedTexts.h).
#include "Language.h"
#include "NumberedTexts.h"

#include <QString>

#include <functional>
#include <optional>

namespace varnel {

// A command's prompt, "status prompt" + line break + "tool tip", in its two parts. A prompt
// without a tool-tip part is its own tool tip.
struct CommandPrompt {
    QString status;
    QString toolTip;
};
CommandPrompt splitCommandPrompt(const QString &prompt);

class ProgramTexts {
public:
    using Lookup = std::function<std::optional<QString>(int id)>;

    // Reads the English table `englishFile`, a resource of the program's own library, which
    // `registerResource` (the program's Q_INIT_RESOURCE) makes readable first.
    ProgramTexts(const QString &englishFile, void (*registerResource)());

    const NumberedTexts &english() const { return english_; }
    // The loaded language file, asked before English; null for English only. It must outlive
    // its use.
    // (Defined here: only the programs that load language files need LanguageLibrary's code.)
    void setLanguage(const LanguageLibrary *library)
    {
        if (library)
            lookup_ = [library](int id) { return library->string(id); };
        else
            lookup_ = {};
    }
    // Any lookup in its place (tests give a few texts of a language this way); empty for
    // English only.
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    // Text `id`: from the lookup when it has it, else English, else nullopt.
    std::optional<QString> string(int id) const;
    // The same, "" when neither has it.
    QString text(int id) const { return string(id).value_or(QString()); }
    CommandPrompt prompt(int id) const { return splitCommandPrompt(text(id)); }

private:
    NumberedTexts english_;
    Lookup lookup_;
};

} // namespace varnel

// Defines `varnel::ProgramTexts &NS::texts()`, the process's one table of the program whose code
// lies in namespace NS, over its English table ENGLISH_FILE in its Qt resource RESOURCE (the name
// Q_INIT_RESOURCE takes). Written once in the program, outside any namespace: Q_INIT_RESOURCE
// works only there. The program's header declares texts() and its text().
#define VARNEL_PROGRAM_TEXTS(NS, RESOURCE, ENGLISH_FILE)                                               \
    static void NS##_registerTexts()                                                                 \
    {                                                                                                \
        Q_INIT_RESOURCE(RESOURCE);                                                                   \
    }                                                                                                \
    varnel::ProgramTexts &NS::texts()                                                                \
    {                                                                                                \
        static varnel::ProgramTexts table(QStringLiteral(ENGLISH_FILE), NS##_registerTexts);         \
        return table;                                                                                \
    }

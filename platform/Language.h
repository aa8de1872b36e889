#pragma once
// The interface language shared by the graphic programs and the manual-language tool: the
// value "Language" under the key "Software\VARNEL" (the key is one whatever its spelling; see
// SettingsStore.h), and the language files that give each program its texts in that language.
#include "NumberedTexts.h"

#include <QString>

#include <array>

namespace varnel {

class ProgramFolder;

inline constexpr char kLanguageKey[] = "Software\\VARNEL";
inline constexpr char kLanguageValue[] = "Language";

struct LanguageCode {
    const char *code;      // the stored value
    const char *listText;  // its entry in the language lists of the settings dialogs
};

// The codes in the order of the settings dialogs' language lists (list index first).
inline constexpr std::array<LanguageCode, 6> LanguageCodes = {{
    {"ESP", "Español"},
    {"ENG", "English"},
    {"ITA", "Italiano"},
    {"RUS", "Russian"},
    {"PL", "Polski"},
    {"DK", "Dansk"},
}};
inline constexpr int kEnglishLanguageIndex = 1;
inline constexpr char kEnglishCode[] = "ENG";

// The value as stored: missing, a text (cut at its first NUL), or something that is not text
// (a list or a byte array in the settings file); `typeName` names the stored type then.
struct StoredLanguage {
    enum Kind { Missing, Text, NotText };
    Kind kind = Missing;
    QString text;
    QString typeName;
};
StoredLanguage readStoredLanguage();

// True for a value that may become part of a file name: 1 to 8 letters or digits (ASCII).
bool isUsableLanguageCode(const QString &value);
// The value when it is a usable code; "" when it is missing, not text or not usable. The
// language file and the symbol library are named after this, never after the raw value.
QString Language();
// Stores `code`; false when it is not a usable code or the settings file cannot be written.
bool writeLanguage(const QString &code);
// The settings file that holds the value, for messages.
QString languageSettingsFile();

// The ANSI code page of an interface language: 1250 Polish, 1251 Russian, 1252 the rest.
int ansiCodePageForLanguage(const QString &code);
// Puts the process in interface language `code`: its ANSI code page and Qt's own texts
// (QtTranslations.h). At every start and language change of a program.
void applyInterfaceLanguage(const QString &code);
// The locale of Qt's own catalogue for a code ("RUS" -> "ru"); "" for English and unknown codes.
QString qtLocaleOfLanguage(const QString &code);

// The list index of a value: its position in LanguageCodes, or 1 (English) for anything else.
int languageListIndex(const QString &value);
// The code of list index i; "ENG" outside 0..5.
QString languageCodeAt(int index);

// A program's texts in the language of the `Language` value. The language file is the data
// file "<stem>_<CODE>.txt" in the program folder (numbered texts, see NumberedTexts.h). When it
// loads, every text comes from it; otherwise, and for a number the file lacks, the program's
// own English table answers. A missing file is not an error.
class LanguageLibrary {
public:
    // `english` is the program's own table; it must outlive the library.
    // No file: the English texts.
    explicit LanguageLibrary(const NumberedTexts &english);
    // Loads "<stem>_<code>.txt"; `code` must be usable (see isUsableLanguageCode) or empty.
    LanguageLibrary(const NumberedTexts &english, const ProgramFolder &folder, const QString &stem,
                    const QString &code);
    // The same for the current `Language` value.
    static LanguageLibrary forCurrentLanguage(const NumberedTexts &english, const ProgramFolder &folder,
                                              const QString &stem);

    // The file name that was tried ("" when the value named none), and whether it loaded.
    const QString &fileName() const { return fileName_; }
    bool loaded() const { return loaded_; }

    // Text `id`: from the language file when loaded and it has it, else the English one.
    std::optional<QString> string(qint64 id) const;
    // The same, "" when neither has it.
    QString text(qint64 id) const { return string(id).value_or(QString()); }

private:
    const NumberedTexts *english_;
    NumberedTexts translated_;
    QString fileName_;
    bool loaded_ = false;
};

} // namespace varnel

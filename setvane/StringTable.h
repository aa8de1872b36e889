#pragma once
// The program's numbered texts in seven languages, compiled in as resources.
// A text is named by its base id (the number of its Spanish form); language i keeps it
// under base id + 1000 * i, and the lookup goes by that number alone.
#include "NumberedTexts.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace setvane {

inline constexpr int kFirstBaseId = 1000;
inline constexpr int kLastBaseId = 1213;
inline constexpr int kLanguageCount = 7;
inline constexpr int kLanguageStride = 1000;

// Language indexes, the values of the setting "Idioma".
enum LanguageIndex : int {
    kSpanish = 0,
    kEnglish = 1,
    kItalian = 2,
    kRussian = 3,
    kCzech = 4,
    kPolish = 5,
    kDanish = 6,
};

// Base ids the code itself uses.
inline constexpr int kStrAppTitle = 1000;
inline constexpr int kStrExitQuestion = 1195;
inline constexpr int kStrDeleteQuestion = 1197;

class StringTable {
public:
    // Lines `id "text"`, read as every numbered-text file is (varnel::NumberedTexts).
    bool addData(const QString &data, const QString &source, QStringList *errors = nullptr)
    {
        return strings_.addData(data, source, errors);
    }

    // The table built from every file under the resource folder ":/setvane/strings".
    static StringTable fromResources(QStringList *errors = nullptr);
    // The program's table, loaded once.
    static const StringTable &program();

    std::optional<QString> string(qint64 id) const { return strings_.string(id); }
    // Text of base id `baseId` in language `language`: string baseId + 1000 * language.
    std::optional<QString> text(qint64 baseId, qint64 language) const;
    qsizetype size() const { return strings_.size(); }

private:
    varnel::NumberedTexts strings_;
};

// The program-wide interface language index (setting "Idioma"). Outside 0..6 every lookup fails.
int Idioma();
void setIdioma(int index);

// Text of a base id in the current language, or nullopt when the table has none.
std::optional<QString> text(qint64 baseId);

// The application title: text 1000 of the current language, the title of every message box.
const QString &AppTitle();
// AppTitle := text 1000 of the current language; a failed lookup keeps the previous title.
void loadAppTitle();

} // namespace setvane

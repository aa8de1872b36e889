/*
 * Reads, checks and stores the interface language value, and maps a code to a list position, an
 * ANSI code page and a Qt locale. LanguageLibrary answers each text from a loaded language file
 * first and from the program's English table otherwise. Language(), writeLanguage and the library
 * constructor all apply isUsableLanguageCode before a code can reach a file name.
 */
#include "Language.h"

#include "AnsiCodePage.h"
#include "ProgramFolder.h"
#include "QtTranslations.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

namespace varnel {

namespace {
Q_LOGGING_CATEGORY(lcLanguage, "varnel.language", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
constexpr int kMaxCodeLength = 8;
} // namespace

StoredLanguage readStoredLanguage()
{
    StoredLanguage out;
    const auto settings = openKey(QLatin1String(kLanguageKey));
    const QVariant value = settings->value(QLatin1String(kLanguageValue));
    if (!value.isValid())
        return out;
    // Any stored type other than a string, such as a list or a byte array, is reported by its type
    // name and is never converted to text.
    if (value.typeId() != QMetaType::QString) {
        out.kind = StoredLanguage::NotText;
        out.typeName = QString::fromLatin1(value.typeName());
        return out;
    }
    out.kind = StoredLanguage::Text;
    out.text = value.toString();
    // A stored text with an embedded NUL keeps only what comes before it, so "ENG", NUL, "x" reads
    // as "ENG".
    const qsizetype nul = out.text.indexOf(QChar(0));
    if (nul >= 0)
        out.text.truncate(nul);
    return out;
}

bool isUsableLanguageCode(const QString &value)
{
    if (value.isEmpty() || value.size() > kMaxCodeLength)
        return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits pass, so no separator, dot or non-Latin letter can reach
        // the file name built from the code.
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

QString Language()
{
    const StoredLanguage stored = readStoredLanguage();
    if (stored.kind != StoredLanguage::Text)
        return QString();
    if (!isUsableLanguageCode(stored.text)) {
        // Only the first 40 characters go to the log, however long the stored value is.
        qCWarning(lcLanguage) << "Language value not usable as a code:" << stored.text.left(40);
        return QString();
    }
    return stored.text;
}

bool writeLanguage(const QString &code)
{
    if (!isUsableLanguageCode(code))
        return false;
    const auto settings = openKey(QLatin1String(kLanguageKey));
    return writeSettings(*settings, {{QLatin1String(kLanguageValue), code}});
}

QString languageSettingsFile()
{
    return locateKey(QLatin1String(kLanguageKey)).file;
}

int ansiCodePageForLanguage(const QString &code)
{
    // Comparisons are exact and case-sensitive: "pl" gets 1252, like any code that is not listed.
    if (code == QLatin1String("PL"))
        return 1250;
    if (code == QLatin1String("RUS"))
        return 1251;
    return 1252;
}

void applyInterfaceLanguage(const QString &code)
{
    setAnsiCodePage(ansiCodePageForLanguage(code));
    installQtTranslations(qtLocaleOfLanguage(code));
}

QString qtLocaleOfLanguage(const QString &code)
{
    static const struct {
        const char *code;
        const char *locale;
    } kLocales[] = {{"ESP", "es"}, {"ITA", "it"}, {"RUS", "ru"}, {"PL", "pl"}, {"DK", "da"}};
    for (const auto &l : kLocales) {
        if (code == QLatin1String(l.code))
            return QLatin1String(l.locale);
    }
    return QString();
}

int languageListIndex(const QString &value)
{
    for (int i = 0; i < int(LanguageCodes.size()); ++i) {
        if (value == QLatin1String(LanguageCodes[i].code))
            return i;
    }
    return kEnglishLanguageIndex;
}

QString languageCodeAt(int index)
{
    if (index < 0 || index >= int(LanguageCodes.size()))
        return QLatin1String(kEnglishCode);
    return QLatin1String(LanguageCodes[index].code);
}

LanguageLibrary::LanguageLibrary(const NumberedTexts &english) : english_(&english) {}

LanguageLibrary::LanguageLibrary(const NumberedTexts &english, const ProgramFolder &folder,
                                 const QString &stem, const QString &code)
    : english_(&english)
{
    if (!isUsableLanguageCode(code))
        return;
    // For stem "texts" and code "RUS" the name is "texts_RUS.txt", looked up directly in the
    // program folder; a missing file leaves loaded_ false and logs nothing.
    fileName_ = stem + QLatin1Char('_') + code + QStringLiteral(".txt");
    const QString path = folder.path() + QLatin1Char('/') + fileName_;
    if (!QFileInfo(path).isFile())
        return;
    QStringList errors;
    // Each message about a skipped line is logged; an empty file read without errors still counts
    // as loaded, while a file that yields no text and only errors does not.
    translated_.addFile(path, &errors);
    for (const QString &e : errors)
        qCWarning(lcLanguage).noquote() << e;
    // A file that could be read counts as loaded even when some lines were skipped.
    loaded_ = !translated_.isEmpty() || errors.isEmpty();
}

LanguageLibrary LanguageLibrary::forCurrentLanguage(const NumberedTexts &english, const ProgramFolder &folder,
                                                    const QString &stem)
{
    return LanguageLibrary(english, folder, stem, Language());
}

std::optional<QString> LanguageLibrary::string(qint64 id) const
{
    // A number the language file lacks falls through to the English table, which may lack it too.
    if (loaded_) {
        if (auto t = translated_.string(id))
            return t;
    }
    return english_->string(id);
}

} // namespace varnel

/*
 * Checks the program's compiled-in string table and the message boxes built from it. Each text is
 * found by a base id and a language index: one group of tests asks that every block be complete,
 * in its own language, in its language's code page and in step with the English block on marks,
 * blanks, marking letters and channel codes. Others pin the lookup arithmetic at its edges and the
 * parser of the text format. The last ones drive the program-wide language, which sets the
 * application title and the texts of message boxes; LanguageGuard puts it back afterwards.
 */
#include "Messages.h"
#include "StringTable.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <algorithm>

using namespace setvane;

namespace {

// The program-wide table, shared by every test here; none of them changes it.
const StringTable &table()
{
    return StringTable::program();
}

// English text of an id, or an empty string when the id is missing, so a comparison fails instead
// of reading an empty optional.
QString en(int baseId)
{
    return table().text(baseId, kEnglish).value_or(QString());
}

// Counts only space characters at the end, not tabs: "ab  " gives 2, and a string of blanks only
// gives its whole length.
int trailingBlanks(const QString &s)
{
    int n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == QLatin1Char(' '))
        ++n;
    return n;
}

// Keeps the program-wide language and title from leaking between tests.
class LanguageGuard {
public:
    // Records the language in force when the guard is made.
    LanguageGuard() : idioma_(Idioma()) {}
    // Both steps are needed: setIdioma alone leaves the title as it was, as the AppTitle test
    // shows.
    ~LanguageGuard()
    {
        setIdioma(idioma_);
        loadAppTitle();
    }

private:
    int idioma_;
};

} // namespace

// A fresh table from the resources, with its load errors collected; the size check also rules out
// extra entries beyond one per id and language.
TEST(StringTable, CompiledInTableHasEveryTextInEveryLanguage)
{
    QStringList errors;
    const StringTable t = StringTable::fromResources(&errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t.size(), kLanguageCount * (kLastBaseId - kFirstBaseId + 1));
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int id = kFirstBaseId; id <= kLastBaseId; ++id) {
            const auto s = t.text(id, lang);
            ASSERT_TRUE(s.has_value()) << "base id " << id << " language " << lang;
            // A text made only of blanks fails here too.
            EXPECT_FALSE(s->trimmed().isEmpty()) << "base id " << id << " language " << lang;
        }
    }
}

// Compared exactly, so the trailing blanks in some titles are part of what is expected.
TEST(StringTable, TitleTextNamesEachLanguagesProduct)
{
    const char *titles[kLanguageCount] = {
        "Programa de Configuracion de las centrales Norix-700  ",
        "Configuration software for Norix700 & Qel1500 control panels",
        "Programma di Configurazione delle centrali Norix-700  ",
        "Программа конфигурации панелей серии Norix700 ",
        "Konfigurační program pro ústředny Qel1500",
        "Oprogramowanie konfiguracyjne dla central Norix1500 i Qel1500",
        "Konfigurations software for Norix700  & Qel1500 kontrol centraler",
    };
    for (int lang = 0; lang < kLanguageCount; ++lang)
        EXPECT_EQ(table().text(kStrAppTitle, lang), QString::fromUtf8(titles[lang])) << lang;
}

// Each block is in its own language: spot checks of texts whose wording is certain, and the
// same accelerator marks and trailing blanks as the English block.
TEST(StringTable, TranslationsKeepMarksBlanksAndLanguage)
{
    // One base id and its expected text in each language, in language index order.
    struct Spot { int baseId; const char *text[kLanguageCount]; };
    const Spot spots[] = {
        {1002, {"&Nuevo", "&New", "&Nuovo", "&Новый", "&Nový", "&Nowy", "&Ny"}},
        {1053, {"Zona", "Zone", "Zona", "Зона", "Zóna", "Strefa", "Zone"}},
        {1169, {"Error: No es posible comunicar con la central",
                "Error: It is not possible to communicate with the Panel",
                "Errore: impossibile comunicare con la centrale",
                "Ошибка: невозможно установить связь с панелью",
                "Chyba: S ústřednou nelze komunikovat",
                "Błąd: Nie można nawiązać komunikacji z centralą",
                "Fejl: Der kan ikke kommunikeres med centralen"}},
        {1118, {"NO", "NO", "NO", "НЕТ", "NE", "NIE", "NEJ"}}, // compared trimmed
    };
    for (const Spot &s : spots)
        for (int lang = 0; lang < kLanguageCount; ++lang)
            EXPECT_EQ(table().text(s.baseId, lang).value_or(QString()).trimmed(),
                      QString::fromUtf8(s.text[lang]))
                << s.baseId << " language " << lang;

    // English is the reference, so it is skipped; the ids start one past the first so the title
    // texts, checked exactly above and differing in trailing blanks, are left out.
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        if (lang == kEnglish)
            continue;
        for (int id = kFirstBaseId + 1; id <= kLastBaseId; ++id) {
            const QString t = table().text(id, lang).value_or(QString());
            // Same count of '&' accelerator marks, so each translated menu or button keeps its
            // keyboard shortcut.
            EXPECT_EQ(t.count(QLatin1Char('&')), en(id).count(QLatin1Char('&')))
                << id << " language " << lang;
            EXPECT_EQ(trailingBlanks(t), trailingBlanks(en(id))) << id << " language " << lang;
        }
    }
}

// No block holds a copy of the English text where its language has a word of its own. The
// texts each language shares with English are listed, beside the names and indicators that all
// blocks share; any other copy is a text left untranslated.
TEST(StringTable, OnlyTextsTheLanguageSharesWithEnglishAreTheSame)
{
    // Ids expected equal to English in every language checked; evs is an extra run shared by the
    // Spanish and Italian blocks only.
    const QList<int> todos = {1047, 1048, 1111, 1144, 1148, 1149, 1189, 1190, 1191, 1199, 1210, 1212};
    const QList<int> evs = {1098, 1099, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107};
    struct Caso {
        int idioma;
        QList<int> iguales; // besides `todos`
    };
    // Russian shares nothing beyond the common list.
    const Caso casos[] = {
        {kSpanish, QList<int>{1046, 1059, 1092, 1093, 1094, 1118} + evs},
        {kItalian, QList<int>{1001, 1008, 1009, 1010, 1011, 1012, 1031, 1032, 1033, 1034, 1035, 1046, 1065,
                              1092, 1118, 1138, 1139, 1140, 1141, 1142, 1173} + evs},
        {kRussian, {}},
        {kCzech, {1054, 1067, 1150, 1173}},
        {kPolish, {1072, 1150, 1173}},
        {kDanish, {1046, 1053, 1068, 1069, 1072, 1093, 1146, 1150, 1173, 1185}},
    };
    for (const Caso &c : casos) {
        // Sorted because the loop below collects the ids in ascending order.
        QList<int> esperado = todos + c.iguales;
        std::sort(esperado.begin(), esperado.end());
        QList<int> iguales;
        for (int id = kFirstBaseId; id <= kLastBaseId; ++id) {
            // Compares the optionals; since every text exists (first test), this compares the
            // strings.
            if (table().text(id, c.idioma) == table().text(id, kEnglish))
                iguales << id;
        }
        EXPECT_EQ(iguales, esperado) << "language " << c.idioma;
    }
}

// The same in every block, but where a block's code page has no "ñ".
TEST(StringTable, LanguageNamesAndKeyIndicatorsAreTheSameInEveryBlock)
{
    for (const int id : {1046, 1047, 1048, 1191, 1199, 1210, 1212, 1189, 1190}) {
        for (int lang = 0; lang < kLanguageCount; ++lang) {
            // Only id 1046 in the Russian, Czech and Polish blocks takes the plain form; every
            // other case must match English.
            const bool plainN = id == 1046 && (lang == kRussian || lang == kCzech || lang == kPolish);
            EXPECT_EQ(table().text(id, lang),
                      plainN ? QStringLiteral("E&spanol") : table().text(id, kEnglish))
                << id << " " << lang;
        }
    }
}

// The texts are shown through the code page of their language.
TEST(StringTable, EveryTextFitsItsLanguagesCodePage)
{
    // One code page per language index, in the same order as the title list above.
    const char *pages[kLanguageCount] = {"windows-1252", "windows-1252", "windows-1252",
                                         "windows-1251", "windows-1250", "windows-1250",
                                         "windows-1252"};
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int id = kFirstBaseId; id <= kLastBaseId; ++id) {
            const QString t = table().text(id, lang).value_or(QString());
            // A new encoder and decoder per text, so an error flag raised by one text is not
            // carried to the next.
            QStringEncoder enc(pages[lang]);
            QStringDecoder dec(pages[lang]);
            ASSERT_TRUE(enc.isValid());
            const QByteArray bytes = enc.encode(t);
            EXPECT_FALSE(enc.hasError()) << id << " language " << lang;
            // The round trip also catches characters the page would turn into substitutes without
            // flagging.
            EXPECT_EQ(QString(dec.decode(bytes)), t) << id << " language " << lang;
        }
    }
}

// The loop grids mark device types in use by the capital letters of their texts: no
// language's "not used" text may carry one, every other type's text must.
TEST(StringTable, DeviceTypeTextsCarryTheMarkingLetters)
{
    // The module set adds G to the detector letters.
    const QRegularExpression detectors(QStringLiteral("[IOÓTZPRSHE]"));
    const QRegularExpression modules(QStringLiteral("[IOÓTZPRSHEG]"));
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        const QString notUsed = table().text(1073, lang).value_or(QString());
        // The "not used" text is checked against the wider module set, so it may hold none of the
        // letters of either.
        EXPECT_FALSE(modules.match(notUsed).hasMatch()) << lang;
        for (const int id : {1074, 1075, 1076})
            EXPECT_TRUE(detectors.match(table().text(id, lang).value_or(QString())).hasMatch())
                << id << " language " << lang;
        for (const int id : {1077, 1078, 1079, 1080, 1081, 1186, 1187, 1188}) {
            EXPECT_TRUE(modules.match(table().text(id, lang).value_or(QString())).hasMatch())
                << id << " language " << lang;
        }
    }
}

// Module texts end in the same channel code "(1I)", "(1O)", "(1I/1O)" in every language.
TEST(StringTable, ModuleChannelCodesAreTheSameInEveryLanguage)
{
    // Matches a code such as "(1I)" or "(1I/1O)": digit and capital letter, an optional second
    // pair after a slash, then only blanks to the end.
    const QRegularExpression code(QStringLiteral("\\([0-9][A-Z](/[0-9][A-Z])?\\)\\s*$"));
    for (int id = kFirstBaseId; id <= kLastBaseId; ++id) {
        const QRegularExpressionMatch inEnglish = code.match(en(id));
        // Only ids whose English text ends in a code are checked.
        if (!inEnglish.hasMatch())
            continue;
        for (int lang = 0; lang < kLanguageCount; ++lang)
            EXPECT_EQ(code.match(table().text(id, lang).value_or(QString())).captured(0), inEnglish.captured(0))
                << id << " language " << lang;
    }
}

TEST(StringTable, LookupGoesByNumberOnly)
{
    // Base id + 1000 * language; an id of another block is that block's text.
    EXPECT_EQ(table().text(1005, kItalian), table().string(3005));
    EXPECT_EQ(table().text(2000, kSpanish), table().text(1000, kEnglish));

    // 64-bit fields so the lookup is also tried with ids and languages far beyond int range, where
    // a product of base id and language could overflow.
    struct Miss { qint64 baseId; qint64 language; };
    const Miss misses[] = {
        {999, kEnglish}, {kLastBaseId + 1, kEnglish}, {kLastBaseId + 1, kDanish}, {0, kSpanish}, {-1000, kEnglish},
        {1000, 7}, {1000, -1}, {kLastBaseId, 100}, {1000, Q_INT64_C(1) << 40},
        {Q_INT64_C(1) << 50, 0}, {std::numeric_limits<qint64>::max(), 6},
    };
    for (const Miss &m : misses)
        EXPECT_FALSE(table().text(m.baseId, m.language).has_value())
            << m.baseId << " language " << m.language;
    // The lowest 64-bit id must miss as well.
    EXPECT_FALSE(table().string(std::numeric_limits<qint64>::min()).has_value());
}

TEST(StringTable, ParsesQuotedTextsAndReportsBadLines)
{
    StringTable t;
    QStringList errors;
    const bool clean = t.addData(QStringLiteral("# comment\n"
                                                "\n"
                                                "1000 \"Title with blanks  \"\r\n"
                                                "1001\t\"\"\n"
                                                "1002 \"a \"quoted\" word\"\n"
                                                "1003 missing quotes\n"
                                                "x1004 \"bad id\"\n"
                                                "1000 \"again\"\n"
                                                "99999999999 \"too big\"\n"),
                                 QStringLiteral("sample"), &errors);
    EXPECT_FALSE(clean);
    // The repeated 1000 did not replace the first value; blanks inside the quotes and the CRLF
    // ending leave the text intact.
    EXPECT_EQ(t.string(1000), QStringLiteral("Title with blanks  "));
    EXPECT_EQ(t.string(1001), QString());
    // Inner quotes are kept: the text runs from the first quote to the last one.
    EXPECT_EQ(t.string(1002), QStringLiteral("a \"quoted\" word"));
    EXPECT_FALSE(t.string(1003).has_value());
    // Only 1000, 1001 and 1002 were stored; 1001 is an empty text, not a missing one.
    EXPECT_EQ(t.size(), 3);
    ASSERT_EQ(errors.size(), 4) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("sample:6:")));
    EXPECT_TRUE(errors[2].contains(QStringLiteral("twice")));
}

TEST(StringTable, AppTitleFollowsTheLanguageAndSurvivesAFailedLookup)
{
    LanguageGuard guard;
    setIdioma(kRussian);
    loadAppTitle();
    EXPECT_EQ(AppTitle(), table().text(kStrAppTitle, kRussian));
    // Language 7 has no title here, so loadAppTitle keeps the Russian title already loaded, while
    // a lookup in the current language finds nothing.
    setIdioma(7);
    loadAppTitle();
    EXPECT_EQ(AppTitle(), table().text(kStrAppTitle, kRussian));
    EXPECT_FALSE(text(kStrAppTitle).has_value());
}

TEST(Messages, FollowTheConventionForReportsAndQuestions)
{
    LanguageGuard guard;
    setIdioma(kItalian);
    loadAppTitle();
    struct Case {
        int baseId;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    // Per base id, the buttons expected and the default button; NoButton means the default is not
    // checked.
    const Case cases[] = {
        {1169, QMessageBox::Ok, QMessageBox::NoButton},
        {1195, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
        {1197, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
    };
    // Every box has the application title of the current language as its window title and the
    // Warning icon.
    for (const Case &c : cases) {
        const auto box = makeMessageBox(c.baseId, nullptr);
        EXPECT_EQ(box->windowTitle(), table().text(kStrAppTitle, kItalian)) << c.baseId;
        EXPECT_EQ(box->text(), table().text(c.baseId, kItalian)) << c.baseId;
        EXPECT_EQ(box->icon(), QMessageBox::Warning) << c.baseId;
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.baseId;
        if (c.defaultButton != QMessageBox::NoButton) {
            EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(c.defaultButton))
                << c.baseId;
        }
    }
}

TEST(Messages, LanguageOutsideTheTableStillShowsText)
{
    LanguageGuard guard;
    setIdioma(9);
    // Language 9 is outside the table, yet the box falls back to the English text.
    EXPECT_EQ(makeMessageBox(1193, nullptr)->text(), en(1193));
}

// Numbered texts as the programs read them: escapes decoded once as a file is read, the
// language file asked before the English table, prompts split at their line break, and the
// language-file checks that catch a translation whose parts or keys differ from English.
#include "Files.h"
#include "Language.h"
#include "LanguageFiles.h"
#include "ProgramFolder.h"
#include "ProgramTexts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnel;

namespace {
void noResource() {}
} // namespace

TEST(NumberedTexts, EscapesAreDecodedAsTheFileIsRead)
{
    struct Case {
        const char *line;
        QString text;
    } cases[] = {
        {R"(1 "Draw a line\nLine")", QStringLiteral("Draw a line\nLine")},
        {R"(2 "&Copy\tCtrl+C")", QStringLiteral("&Copy\tCtrl+C")},
        {R"(3 "\nLedrix\nLedrix Document")", QStringLiteral("\nLedrix\nLedrix Document")},
        {R"(4 "no escape, a \ alone")", QStringLiteral("no escape, a \\ alone")},
        {R"(5 "C:\x\y")", QStringLiteral("C:\\x\\y")},
    };
    for (const Case &c : cases) {
        NumberedTexts t;
        ASSERT_TRUE(t.addData(QString::fromUtf8(c.line), QStringLiteral("table")));
        ASSERT_EQ(t.ids().size(), 1);
        EXPECT_EQ(t.string(t.ids().first()).value_or("(none)").toStdString(), c.text.toStdString()) << c.line;
    }
}

TEST(ProgramTexts, AsksTheLanguageFirstThenEnglishAndSplitsPrompts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::writeFileBytes(dir.filePath("en.txt"), "1 \"One\"\n2 \"Refresh the list\\nRefresh\"\n"
                                                             "3 \"Only a status prompt\"\n"));
    ASSERT_TRUE(test::writeFileBytes(dir.filePath("prog_RUS.txt"),
                                     "2 \"Обновить список\\nОбновить\"\n"));
    ProgramTexts texts(dir.filePath("en.txt"), noResource);
    EXPECT_EQ(texts.text(1), QStringLiteral("One"));
    EXPECT_EQ(texts.string(4), std::nullopt);
    EXPECT_EQ(texts.text(4), QString());

    const LanguageLibrary russian(texts.english(), ProgramFolder(dir.path()), QStringLiteral("prog"),
                                  QStringLiteral("RUS"));
    ASSERT_TRUE(russian.loaded());
    texts.setLanguage(&russian);
    EXPECT_EQ(texts.text(2), QStringLiteral("Обновить список\nОбновить"));
    EXPECT_EQ(texts.prompt(2).status, QStringLiteral("Обновить список"));
    EXPECT_EQ(texts.prompt(2).toolTip, QStringLiteral("Обновить"));
    EXPECT_EQ(texts.text(1), QStringLiteral("One"));  // English answers what the file lacks
    // A prompt without a tool-tip part is its own tool tip.
    EXPECT_EQ(texts.prompt(3).status, QStringLiteral("Only a status prompt"));
    EXPECT_EQ(texts.prompt(3).toolTip, QStringLiteral("Only a status prompt"));

    texts.setLookup([](int id) { return id == 1 ? std::optional<QString>(QStringLiteral("Uno")) : std::nullopt; });
    EXPECT_EQ(texts.text(1), QStringLiteral("Uno"));
    EXPECT_EQ(texts.prompt(2).toolTip, QStringLiteral("Refresh"));
    texts.setLanguage(nullptr);
    EXPECT_EQ(texts.text(1), QStringLiteral("One"));
    EXPECT_EQ(texts.prompt(2).status, QStringLiteral("Refresh the list"));
}

// The checks read both files as the programs do, so they count the line breaks and tabs the
// escapes stand for: a translation that drops or adds a part, or shows another key, fails.
TEST(LanguageFileChecks, CatchPartsAndKeysThatDifferFromEnglish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString english = dir.filePath("en.txt");
    ASSERT_TRUE(test::writeFileBytes(english, "1 \"Draw a line\\nLine\"\n"
                                              "2 \"&Copy\\tCtrl+C\"\n"
                                              "3 \"First line\\nSecond line\"\n"));
    struct Case {
        const char *what;
        QByteArray file;
        QStringList problems;
    } cases[] = {
        {"sound", "1 \"Нарисовать линию\\nЛиния\"\n2 \"&Копировать\\tCtrl+C\"\n3 \"Первая\\nВторая\"\n", {}},
        {"no tool-tip part", "1 \"Нарисовать линию Линия\"\n2 \"&Копировать\\tCtrl+C\"\n3 \"Первая\\nВторая\"\n",
         {"t_RUS.txt: 1 splits into 1 parts, English 2"}},
        {"a part too many", "1 \"Нарисовать\\nлинию\\nЛиния\"\n2 \"&Копировать\\tCtrl+C\"\n3 \"Первая\\nВторая\"\n",
         {"t_RUS.txt: 1 splits into 3 parts, English 2"}},
        {"the break written wrongly", "1 \"Нарисовать линию/nЛиния\"\n2 \"&Копировать\\tCtrl+C\"\n3 \"Первая\\nВторая\"\n",
         {"t_RUS.txt: 1 splits into 1 parts, English 2"}},
        {"another key", "1 \"Нарисовать линию\\nЛиния\"\n2 \"&Копировать\\tCtrl+К\"\n3 \"Первая\\nВторая\"\n",
         {"t_RUS.txt: 2 shows the key \"Ctrl+К\", English \"Ctrl+C\""}},
        {"no tab before the key", "1 \"Нарисовать линию\\nЛиния\"\n2 \"&Копировать Ctrl+C\"\n3 \"Первая\\nВторая\"\n",
         {"t_RUS.txt: 2 shows the key \"\", English \"Ctrl+C\""}},
        {"a message on one line", "1 \"Нарисовать линию\\nЛиния\"\n2 \"&Копировать\\tCtrl+C\"\n3 \"Первая Вторая\"\n",
         {"t_RUS.txt: 3 splits into 1 parts, English 2"}},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath("t_RUS.txt");
        ASSERT_TRUE(test::writeFileBytes(path, c.file));
        EXPECT_EQ(test::languageFileProblems(english, path).join(" | ").toStdString(),
                  c.problems.join(" | ").toStdString())
            << c.what;
    }
}

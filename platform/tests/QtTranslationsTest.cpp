#include "Language.h"
#include "QtTranslations.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnel;

namespace {
QString cancelText()
{
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}
} // namespace

// Each language of the suite, then a change back to English and to languages Qt has no
// catalogue for: the catalogue loaded before must not stay behind.
TEST(QtTranslations, StandardButtonsFollowTheLanguage)
{
    struct Case {
        const char *language;  // Language code
        bool installed;
        const char *cancel;
    };
    const Case cases[] = {
        {"RUS", true, "Отмена"},   {"ESP", true, "Cancelar"}, {"ITA", true, "Annulla"},
        {"PL", true, "Anuluj"},    {"DK", true, "Annuller"},  {"ENG", false, "Cancel"},
        {"RUS", true, "Отмена"},   {"", false, "Cancel"},     {"ITA", true, "Annulla"},
        {"XX", false, "Cancel"},
    };
    for (const Case &c : cases) {
        const QString locale = qtLocaleOfLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(installQtTranslations(locale), c.installed) << c.language;
        EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel)) << c.language;
    }
    // A locale with no catalogue in the folder: English, without a message box or a failure.
    QTemporaryDir empty;
    ASSERT_TRUE(installQtTranslations(QStringLiteral("ru")));
    EXPECT_FALSE(installQtTranslations(QStringLiteral("ru"), empty.path()));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    EXPECT_FALSE(installQtTranslations(QStringLiteral("tlh")));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

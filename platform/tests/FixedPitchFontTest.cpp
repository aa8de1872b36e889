#include "Advances.h"
#include "FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace varnel;

TEST(FixedPitchFont, AFaceIsKeptOrReplacedByMeasureNotByItsFlag)
{
    // The set-up installs DejaVu: one face of each kind is always there.
    const QString alphabet = test::fixedPitchTestAlphabet();
    QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
    QFont proportional(QStringLiteral("DejaVu Sans"), 10);
    ASSERT_EQ(QFontInfo(mono).family(), QStringLiteral("DejaVu Sans Mono"));
    ASSERT_EQ(QFontInfo(proportional).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(hasOneAdvance(mono, alphabet));
    EXPECT_FALSE(hasOneAdvance(proportional, alphabet));
    // One odd character is enough.
    EXPECT_FALSE(hasOneAdvance(proportional, QStringLiteral("00i")));
    EXPECT_TRUE(hasOneAdvance(proportional, QStringLiteral("000")));

    // A face that passes stays, with everything else the caller asked for.
    mono.setItalic(true);
    const QFont kept = fixedPitchFont(mono, alphabet);
    EXPECT_EQ(QFontInfo(kept).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(kept.italic());

    // One that fails is replaced by a face that passes, at the size asked for.
    proportional.setPointSizeF(9.75);
    proportional.setBold(true);
    const QFont replaced = fixedPitchFont(proportional, alphabet);
    EXPECT_NE(QFontInfo(replaced).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(test::otherAdvances(replaced, nullptr, alphabet).toStdString(), "") << QFontInfo(replaced).family().toStdString();
    EXPECT_EQ(replaced.pointSizeF(), 9.75);
    EXPECT_TRUE(replaced.bold());
    // The system's fixed face comes first when it passes.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (hasOneAdvance(QFont(system.family(), 10), alphabet)) {
        EXPECT_EQ(replaced.family(), system.family());
    }
    // The default alphabet holds what the programs show.
    for (const QChar c : QString::fromUtf8("09 :./-%AZazАЯаяЁё"))
        EXPECT_TRUE(fixedPitchAlphabet().contains(c)) << int(c.unicode());
}

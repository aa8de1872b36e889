#include "CodePage.h"

#include <gtest/gtest.h>

using namespace varnel;

TEST(CodePage, RoundTripsEachPage)
{
    struct Case { int page; QString text; QByteArray bytes; };
    const Case cases[] = {
        {1251, QString::fromUtf8("Пожар"), QByteArray("\xCF\xEE\xE6\xE0\xF0")},
        {1250, QString::fromUtf8("Požár"), QByteArray("Po\x9E\xE1r")},
        {1252, QString::fromUtf8("Zone é"), QByteArray("Zone \xE9")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encodeCodePage(c.text, c.page), c.bytes) << c.page;
        EXPECT_EQ(decodeCodePage(c.bytes, c.page), c.text) << c.page;
    }
}

TEST(CodePage, UnmappableCharacterBecomesOneQuestionMark)
{
    EXPECT_EQ(encodeCodePage(QString::fromUtf8("aЖb"), 1252), QByteArray("a?b"));
    EXPECT_EQ(encodeCodePage(QString::fromUtf8("a€b"), 1251), QByteArray("a\x88" "b"));
}

/*
 * Tests the varnel code page functions: round trips of text on three pages, one '?' for a
 * character a page cannot hold, and exact agreement with Qt's own converters for every byte and
 * every UTF-16 unit. A last test fixes which page numbers count as supported.
 */
#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace varnel;

TEST(CodePage, RoundTripsEachPage)
{
    struct Case { int page; QString text; QByteArray bytes; };
    // Each case pairs a text with the bytes its page must produce. The same pair is then checked
    // in both directions.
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
    // A character that page 1251 does hold becomes its one byte and not '?', even though it is
    // outside that page's alphabet.
    EXPECT_EQ(encodeCodePage(QString::fromUtf8("a€b"), 1251), QByteArray("a\x88" "b"));
}

// The tables agree with Qt's own converters for every byte and every UTF-16 unit: a unit
// counts only when it converts to one byte that converts back to it.
TEST(CodePage, TablesAgreeWithTheConvertersEverywhere)
{
    for (const int page : {1250, 1251, 1252, 437}) {
        SCOPED_TRACE(page);
        const QByteArray name = codePageName(page);
        // When codePageName gives no name, Latin-1 is the reference instead.
        auto decoder = [&] {
            return name.isEmpty() ? QStringDecoder(QStringDecoder::Latin1) : QStringDecoder(name.constData());
        };
        auto encoder = [&] {
            return name.isEmpty() ? QStringEncoder(QStringEncoder::Latin1) : QStringEncoder(name.constData());
        };
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        auto d = decoder();
        const QString reference = d.decode(all);
        ASSERT_EQ(reference.size(), 256);
        EXPECT_EQ(decodeCodePage(all, page), reference);
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(decodeCodePageByte(char(b), page), reference[b]) << b;

        QString units;
        QByteArray expected;
        for (int u = 0; u < 0x10000; ++u) {
            const QChar ch{char16_t(u)};
            // A fresh encoder for every unit, so an error from one unit cannot carry into the
            // next.
            auto e = encoder();
            const QByteArray one = e.encode(QStringView(&ch, 1));
            auto back = decoder();
            // Unpaired surrogate halves and characters the page lacks fail this test and are
            // expected as '?'.
            const bool ok = !e.hasError() && one.size() == 1 && QString(back.decode(one)) == QString(ch);
            units += ch;
            expected += ok ? one[0] : '?';
            ASSERT_EQ(encodeCodePageChar(ch, page), ok ? one[0] : '?') << u;
        }
        // All 65536 units at once must give the same bytes as the units one by one.
        EXPECT_EQ(encodeCodePage(units, page), expected);
    }
}

TEST(CodePage, OnlyTheWindowsPagesAreSupported)
{
    for (const int page : {1250, 1251, 1252})
        EXPECT_TRUE(codePageSupported(page)) << page;
    // Page 437 is compared in the table test above but is not reported as supported.
    for (const int page : {0, 437, 1253, -1})
        EXPECT_FALSE(codePageSupported(page)) << page;
}

// The information viewer's rich-text reader: what it shows of a file, and what it leaves out.
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace gramon;

// Each case reads into a fresh QTextDocument and compares the plain text. SCOPED_TRACE names the
// case that failed.
TEST(RtfReader, TextParagraphsAndCharacters)
{
    struct Case { const char *name; QByteArray rtf; QString text; };
    const Case cases[] = {
        {"plain", "{\\rtf1\\ansi Fire exits}", "Fire exits"},
        {"paragraphs", "{\\rtf1 One\\par Two\\par}", "One\nTwo\n"},
        {"skipped groups",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255;}{\\*\\generator Pad;}{\\info{\\title T}}Text}",
         "Text"},
        {"picture", "{\\rtf1 A{\\pict\\wmetafile8 0a0b0c}B}", "AB"},
        {"code page 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'ee\\'e6\\'e0\\'f0}", QString::fromUtf8("Пожар")},
        {"default code page", "{\\rtf1 caf\\'e9}", QString::fromUtf8("café")},
        {"unicode with stand-in", "{\\rtf1\\uc1 \\u1055?\\u-3913?}", QString(QChar(0x41F)) + QChar(0xF0B7)},
        {"escapes", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"unknown words", "{\\rtf1\\qc\\fs24\\cf1 Centred}", "Centred"},
        {"unbalanced and cut", "{\\rtf1 Open {\\b bold", "Open bold"},
        {"not rtf", "just text", "just text"},
        {"bad hex", "{\\rtf1 x\\'zz y}", "xzz y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        readRtf(c.rtf, doc);
        EXPECT_EQ(doc.toPlainText(), c.text);
    }
}

TEST(RtfReader, BoldItalicUnderline)
{
    QTextDocument doc;
    readRtf("{\\rtf1 n{\\b b}{\\i i\\i0 n}\\ul u\\ulnone n\\b b\\plain n}", doc);
    QStringList runs;
    // There is no \par in the input, so every run sits in the first block. This walks its
    // fragments one by one.
    for (QTextBlock::iterator it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        runs << QStringLiteral("%1%2%3%4")
                    .arg(it.fragment().text())
                    .arg(f.fontWeight() == QFont::Bold ? "B" : "")
                    .arg(f.fontItalic() ? "I" : "")
                    .arg(f.fontUnderline() ? "U" : "");
    }
    // Each run is its text followed by a letter for each style it carries: "bB" is bold "b", and
    // "n" has no style.
    EXPECT_EQ(runs.join(' '), QStringLiteral("n bB iI n uU n bB n"));
}

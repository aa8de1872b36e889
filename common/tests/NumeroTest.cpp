/*
 * Checks the number reader leerNumero on texts and stored values, the rounding enteroMasCercano
 * and the panel padding rellenarTextoPanel. A text must be one plain decimal number with only
 * U+0020 spaces around it. Values beyond a double come back as infinity or zero. Rounding sends
 * halves to the even neighbour and clamps to the qint64 range.
 */
#include "Numero.h"
#include "TextoPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace varnel;

TEST(Numero, ReadsOneDecimalNumberWithBlanksAroundAndNothingElse)
{
    // One case: the text, and the number expected, or no value when the text must be refused.
    struct Caso {
        const char16_t *texto;
        std::optional<double> valor;
    };
    const Caso casos[] = {
        {u" 12 ", 12},    {u"-3", -3},       {u"+4", 4},        {u"1e3", 1000},     {u"2.5", 2.5},
        {u".5", 0.5},     {u"9.", 9},        {u"-.5e1", -5},    {u"1E-2", 0.01},    {u"007", 7},
        {u"abc", {}},     {u"", {}},         {u"   ", {}},      {u"1,5", {}},       {u"1 5", {}},
        {u".", {}},       {u"-", {}},        {u"1e", {}},       {u"e3", {}},        {u"0x10", {}},
        {u"inf", {}},     {u"nan", {}},      {u"\t12", {}},     {u"12\n", {}},      {u"1.2.3", {}},
        {u"\u00a012", {}}, {u"\u0663", {}},  {u"--1", {}},      {u"1e+", {}},
    };
    for (const Caso &c : casos) {
        const QString texto = QString::fromUtf16(c.texto);
        SCOPED_TRACE(texto.toStdString());
        const auto leido = leerNumero(QStringView(texto));
        // ASSERT rather than EXPECT: a mismatch ends the test before the dereference below could
        // touch an empty optional.
        ASSERT_EQ(leido.has_value(), c.valor.has_value());
        if (c.valor) {
            EXPECT_DOUBLE_EQ(*leido, *c.valor);
        }
    }
}

TEST(Numero, NumbersBeyondADoubleReadAsInfinityOrZero)
{
    EXPECT_EQ(leerNumero(QStringView(u"1e999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leerNumero(QStringView(u"-1e999")), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(leerNumero(QStringView(u"1e-999")), 0.0);
    // "1" and 400 zeros is 1e400, past the largest double near 1.8e308, so it reads as infinity
    // rather than failing.
    const QString largo = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    EXPECT_EQ(leerNumero(QStringView(largo)), std::numeric_limits<double>::infinity());
    // Four hundred zeros after the point and then a 1 is 1e-401, below the smallest double, so it
    // reads as zero.
    const QString diminuto = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    EXPECT_EQ(leerNumero(QStringView(diminuto)), 0.0);
}

TEST(Numero, StoredValuesReadByTheirTypeAndTextsByTheRule)
{
    EXPECT_EQ(leerNumero(QVariant(qlonglong(42))), 42.0);
    EXPECT_EQ(leerNumero(QVariant(2.5)), 2.5);
    EXPECT_EQ(leerNumero(QVariant(QStringLiteral(" 7 "))), 7.0);
    EXPECT_FALSE(leerNumero(QVariant(QStringLiteral("1,5"))));
    EXPECT_FALSE(leerNumero(QVariant()));
    // A string-typed variant holding an empty text is refused, as the empty text is.
    EXPECT_FALSE(leerNumero(QVariant(QMetaType(QMetaType::QString))));
}

TEST(Numero, WholeNumbersGoToTheNearestWithHalvesToEven)
{
    // 254.5 gives 254 but 255.5 gives 256; values past qint64 stop at its limits.
    const std::pair<double, qint64> casos[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {-0.4, 0}, {254.5, 254}, {255.5, 256},
        {1e300, std::numeric_limits<qint64>::max()}, {-1e300, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
    };
    for (const auto &[valor, entero] : casos)
        EXPECT_EQ(enteroMasCercano(valor), entero) << valor;
}

TEST(TextoPanel, FillsToTwentyAndLeavesLongerTextsAlone)
{
    const QString veinte(20, QLatin1Char(' '));
    // An empty text becomes twenty spaces.
    EXPECT_EQ(rellenarTextoPanel(QString()), veinte);
    EXPECT_EQ(rellenarTextoPanel(QStringLiteral("abc")), QStringLiteral("abc") + QString(17, QLatin1Char(' ')));
    const QString exacto = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(rellenarTextoPanel(exacto), exacto);
    const QString largo = exacto + QStringLiteral("UVWXY");
    EXPECT_EQ(rellenarTextoPanel(largo), largo);
    // Only U+0020 fills: a text of other blanks is a text.
    EXPECT_EQ(rellenarTextoPanel(QStringLiteral("\t")), QStringLiteral("\t") + QString(19, QLatin1Char(' ')));
}

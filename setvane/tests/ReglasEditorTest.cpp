// The editors' shared rules, without widgets.
#include "ImpresionRejilla.h"
#include "ReglasEditor.h"

#include <gtest/gtest.h>

using namespace setvane;

namespace {

// Twenty U+0020 blanks: the width that rellenarTexto pads every text to, and what an empty text is
// stored as.
const QString kBlancos20(20, QLatin1Char(' '));

// Builds the expected padding, e.g. "abc" needs blancos(17) to reach twenty.
QString blancos(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// comprobarRango never fails: any input ends as a whole number inside the range. Strings may carry
// blanks around the number. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives
// 0, 998.5 gives 998. An infinity such as "1e999" clamps to the maximum like any large number.
TEST(ReglasEditor, RangeCheckCorrectsSilentlyToAWholeNumber)
{
    struct Caso {
        RangoNumero rango;
        QVariant valor;
        qint64 esperado;
    };
    // Range 1 to 100, with 1 for input that is no number.
    const RangoNumero zona{1, 100, 1};
    const RangoNumero evento{0, 999, 0};
    // "x" gives 99 here although that lies outside 10..20. "5" still clamps to 10, so the third
    // field applies only to non-numbers.
    const RangoNumero raro{10, 20, 99}; // the value for non-numbers need not be a bound
    const Caso casos[] = {
        {zona, QStringLiteral("abc"), 1},   {zona, QString(), 1},          {zona, QStringLiteral("1,5"), 1},
        {zona, QStringLiteral("0"), 1},     {zona, QStringLiteral("150"), 100}, {zona, QStringLiteral(" 42 "), 42},
        {zona, QStringLiteral("2.5"), 2},   {zona, QStringLiteral("3.5"), 4},   {zona, QStringLiteral("99.6"), 100},
        {zona, QStringLiteral("1e3"), 100}, {zona, QStringLiteral("-1e999"), 1}, {zona, qlonglong(7), 7},
        {evento, QStringLiteral("-5"), 0},  {evento, QStringLiteral("1200"), 999}, {evento, QStringLiteral("abc"), 0},
        {evento, QStringLiteral("0.5"), 0}, {evento, QStringLiteral("998.5"), 998}, {evento, QStringLiteral("1e999"), 999},
        {raro, QStringLiteral("x"), 99},    {raro, QStringLiteral("5"), 10},    {raro, QStringLiteral("15"), 15},
    };
    // The input is streamed into the failure message so that a broken row of the table can be
    // identified.
    for (const Caso &c : casos)
        EXPECT_EQ(comprobarRango(c.valor, c.rango), c.esperado) << c.valor.toString().toStdString();
}

// rellenarTexto only appends blanks and never cuts: a 25-character text stays 25 long.
// textoParaEditar strips blanks at both ends but keeps inner ones.
TEST(ReglasEditor, TextsFillToTwentyAndOpenWithoutTheirBlanks)
{
    EXPECT_EQ(rellenarTexto(QString()), kBlancos20);
    EXPECT_EQ(rellenarTexto(QStringLiteral("abc")), QStringLiteral("abc") + blancos(17));
    const QString veinte = QStringLiteral("abcdefghijklmnopqrst");
    EXPECT_EQ(rellenarTexto(veinte), veinte);
    EXPECT_EQ(rellenarTexto(veinte + QStringLiteral("uvwxy")), veinte + QStringLiteral("uvwxy"));

    EXPECT_EQ(textoParaEditar(QStringLiteral("  Hola mundo   ")), QStringLiteral("Hola mundo"));
    EXPECT_EQ(textoParaEditar(kBlancos20), QString());
    // Only U+0020 is a blank.
    EXPECT_EQ(textoParaEditar(QStringLiteral("\tx\u00a0 ")), QStringLiteral("\tx\u00a0"));
}

// filtrarEntrada compares the old and new text and blanks each newly brought-in character outside
// the kept set, one blank per character. Characters already in the old text stay, even if they
// would be blanked when typed. The cursor is the position just after the insertion, counted in
// UTF-16 units. It decides which of two equal characters is the new one. With -1 the insertion is
// unknown.
TEST(ReglasEditor, TheFilterBlanksOnlyWhatTheUserBringsIn)
{
    struct Caso {
        const char16_t *anterior;
        const char16_t *nuevo;
        qsizetype cursor;
        const char16_t *esperado;
    };
    // In "a\U0001F600b" the emoji takes two UTF-16 units, so the cursor after it is 3, yet it
    // becomes a single blank.
    const Caso casos[] = {
        {u"", u"\u00d1and\u00fa", 5, u" and "},                           // pasted
        {u"", u"\u00d1and\u00fa", -1, u" and "},
        {u"abc", u"ab\u00e9c", 3, u"ab c"},                               // typed in the middle
        {u"\u041f\u0440\u0438", u"\u041f\u0440\u0438x", 4, u"\u041f\u0440\u0438x"}, // stored Cyrillic kept
        {u"\u041f\u0440\u0438", u"\u041f\u0440\u0438\u00e9", 4, u"\u041f\u0440\u0438 "},
        {u"\u0416", u"\u0416\u0416", 1, u" \u0416"},                      // typed before the same letter
        {u"\u0416", u"\u0416\u0416", 2, u"\u0416 "},                      // typed after it
        {u"\u0416a", u"\u0416\u0416a", -1, u" \u0416a"},   // unknown cursor: either reading keeps one
        {u"abc", u"ac", 1, u"ac"},                                        // a deletion brings nothing in
        {u"\u00e9t\u00e9", u"\u00e9t\u00e9!", 4, u"\u00e9t\u00e9!"},      // old accents stay
        {u"ab", u"a\U0001F600b", 3, u"a b"},                              // one blank per character
        {u"abc", u"x\u00ffz", 3, u"x z"},                                 // all replaced
    };
    for (const Caso &c : casos) {
        const QString anterior = QString::fromUtf16(c.anterior);
        const QString nuevo = QString::fromUtf16(c.nuevo);
        EXPECT_EQ(filtrarEntrada(anterior, nuevo, c.cursor), QString::fromUtf16(c.esperado))
            << nuevo.toStdString() << " cursor " << c.cursor;
    }
    // Pasting into an empty cell and storing it: the filter, then the fill.
    EXPECT_EQ(rellenarTexto(filtrarEntrada(QString(), QStringLiteral("\u00d1and\u00fa"), 5)),
              QStringLiteral(" and ") + blancos(15));
}

// Dates keep the day/month/year order and take only the separator from the locale. That is why the
// United States also gives "05/03/2024". fechaImpresion takes its locale as an argument.
// cabeceraPagina uses the default locale, so each case sets it. The header is the date, two
// blanks, "- " and the title.
TEST(ReglasEditor, PrintDatesUseTheSeparatorOfTheDefaultLocale)
{
    const QDate fecha(2024, 3, 5);
    struct Caso {
        QLocale locale;
        const char *fecha;
    };
    const Caso casos[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/03/2024"},
        {QLocale(QLocale::German, QLocale::Germany), "05.03.2024"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "05-03-2024"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "05/03/2024"},
    };
    // The default locale is saved so that later tests do not run under the last case's locale.
    const QLocale antes;
    for (const Caso &c : casos) {
        EXPECT_EQ(fechaImpresion(fecha, c.locale), QLatin1String(c.fecha)) << c.locale.name().toStdString();
        QLocale::setDefault(c.locale);
        EXPECT_EQ(cabeceraPagina(fecha, {nullptr, QStringLiteral("Zone Listing ")}),
                  QLatin1String(c.fecha) + QStringLiteral("  - Zone Listing "));
    }
    QLocale::setDefault(antes);
}

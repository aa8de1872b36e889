// The manoeuvre editor's rules as plain functions: runs, print table sizes, box corrections.
#include "ReglasManiobras.h"

#include <gtest/gtest.h>

using namespace setvane;

namespace {

// A run of zones desde..hasta, both inclusive, with one mode and time.
struct Tramo {
    int desde, hasta, modo, tiempo;
};

// A manoeuvre's 100 rows: "NO" with time 0 but where a run says otherwise.
QList<FilaManiobra> maniobra(std::initializer_list<Tramo> tramos)
{
    QList<FilaManiobra> filas;
    // Zone numbers start at 1, so zone z is stored at index z - 1.
    for (int z = 1; z <= kZonasManiobra; ++z)
        filas.append({z, 0, 0});
    // Runs given later overwrite earlier ones where they overlap.
    for (const Tramo &t : tramos) {
        for (int z = t.desde; z <= t.hasta; ++z)
            filas[z - 1] = {z, t.modo, t.tiempo};
    }
    return filas;
}

} // namespace

// agruparTramos merges consecutive zones with the same mode. For modes 0 and 1 the stored time is
// ignored and reported as 0, so differing times still merge. For the timed mode 3, a change of
// time (10 then 20) starts a new run. No rows give no runs.
TEST(ReglasManiobras, RunsMergeZonesOfOneModeAndForTimedModesOneTime)
{
    struct Caso {
        const char *nombre;
        QList<FilaManiobra> filas;
        QList<TramoManiobra> tramos;
    };
    const Caso casos[] = {
        {"all NO", maniobra({}), {{1, 100, 0, 0}}},
        {"DELAY 30 on 1-10", maniobra({{1, 10, 3, 30}}), {{1, 10, 3, 30}, {11, 100, 0, 0}}},
        {"PULSE 20 on 5-7", maniobra({{5, 7, 5, 20}}), {{1, 4, 0, 0}, {5, 7, 5, 20}, {8, 100, 0, 0}}},
        {"one timed mode, times 10 and 20", maniobra({{1, 10, 3, 10}, {11, 20, 3, 20}}),
         {{1, 10, 3, 10}, {11, 20, 3, 20}, {21, 100, 0, 0}}},
        {"NO with different stored times", maniobra({{1, 50, 0, 10}, {51, 100, 0, 20}}), {{1, 100, 0, 0}}},
        {"YES with different stored times", maniobra({{3, 4, 1, 10}, {5, 6, 1, 30}}),
         {{1, 2, 0, 0}, {3, 6, 1, 0}, {7, 100, 0, 0}}},
        {"last zone alone", maniobra({{100, 100, 8, 600}}), {{1, 99, 0, 0}, {100, 100, 8, 600}}},
        {"first zone alone", maniobra({{1, 1, 1, 0}}), {{1, 1, 1, 0}, {2, 100, 0, 0}}},
        {"no rows", {}, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(agruparTramos(c.filas), c.tramos) << c.nombre;
}

// Modes 2, 3 and 8 show the time zero-padded to three digits, even when it is 0. Modes 0 and 1
// show nothing.
TEST(ReglasManiobras, TimesShowInThreeDigitsForTimedModesOnly)
{
    EXPECT_EQ(textoTiempo({1, 10, 3, 30}), QStringLiteral("030"));
    EXPECT_EQ(textoTiempo({1, 10, 8, 600}), QStringLiteral("600"));
    EXPECT_EQ(textoTiempo({1, 10, 2, 0}), QStringLiteral("000"));
    EXPECT_EQ(textoTiempo({1, 10, 1, 0}), QString());
    EXPECT_EQ(textoTiempo({1, 10, 0, 0}), QString());
}

TEST(ReglasManiobras, PrintTableGrowsAtEveryTenthLine)
{
    const std::pair<int, int> casos[] = {{0, 13}, {1, 13}, {9, 13}, {10, 21}, {11, 21}, {19, 21}, {20, 31}, {21, 31}, {55, 61}};
    for (const auto &[lineas, filas] : casos)
        EXPECT_EQ(filasTablaImpresion(lineas), filas) << lineas;
}

// corregirZona clamps to 1..100 and turns anything that is no whole number, such as "x" or "1;x",
// into 1. corregirTiempo moves to the nearest multiple of 20 and clamps to 0..600: 15 gives 20, 44
// gives 40, 5 gives 0. A valid text such as "020" is returned unchanged, not reformatted.
TEST(ReglasManiobras, BoxesAreCorrectedOnLeaving)
{
    const std::pair<const char *, const char *> zonas[] = {
        {"0", "1"}, {"150", "100"}, {"x", "1"}, {"", "1"}, {"42", "42"}, {"-3", "1"}, {"1;x", "1"}, {"100", "100"},
    };
    for (const auto &[texto, esperado] : zonas)
        EXPECT_EQ(corregirZona(QLatin1String(texto)), QLatin1String(esperado)) << texto;

    const std::pair<const char *, const char *> tiempos[] = {
        {"15", "20"}, {"25", "20"}, {"35", "40"}, {"5", "0"},    {"601", "600"}, {"-5", "0"},
        {"abc", "0"}, {"", "0"},    {"020", "020"}, {"600", "600"}, {"44", "40"},
    };
    for (const auto &[texto, esperado] : tiempos)
        EXPECT_EQ(corregirTiempo(QLatin1String(texto)), QLatin1String(esperado)) << texto;

    // leerCaja reads past leading zeros and surrounding blanks.
    EXPECT_EQ(leerCaja(QStringLiteral("020")), 20);
    EXPECT_EQ(leerCaja(QStringLiteral(" 7 ")), 7);
}

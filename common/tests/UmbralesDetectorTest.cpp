/*
 * Checks the element type table and the detector threshold tables. TiposElemento maps each tipo to
 * a panel code, and back to tipo and name; anything unlisted meets at tipo 0 and code 255.
 * Detectors are the types with panel code 2 or less. UmbralesDetector gives the ionic, optical and
 * thermal types 10, 20 and 30 default alarm and prealarm values and four limits each. It converts
 * between stored and panel scales and writes ranges as low<default<high text. Other types get 255,
 * or 250 once converted. The fixture calls IniciarTablasUmbrales before each threshold test.
 */
#include "TiposElemento.h"
#include "UmbralesDetector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

using namespace TiposElemento;
using namespace UmbralesDetector;

namespace {

constexpr std::int16_t kMin16 = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kMax16 = std::numeric_limits<std::int16_t>::max();

struct Tipo { std::int16_t tipo; std::int16_t codigo; const char *nombre; };
// Each row holds a tipo, its panel code and its name.
const Tipo kTipos[] = {
    {0, 255, "No Usado"},      {10, 0, "Ionico"},   {20, 1, "Optico"},
    {30, 2, "Termico"},        {40, 9, "Zona"},     {50, 10, "Pulsador"},
    {60, 14, "Rele LT"},       {70, 13, "Rele CT"}, {80, 12, "Sirena"},
    {90, 11, "Ent. Logica"},   {100, 8, "Ent. Analogica"},
    {110, 15, "Retenedor"},    {120, 7, "Extincion"},
};

// Types that must get no thresholds: listed non-detectors, unlisted values and the int16 edges.
const std::int16_t kNoDetectores[] = {0, 40, 50, 90, 100, 120, 15, 35, 255, -1, kMin16, kMax16};

} // namespace

TEST(TiposElemento, EveryTypeMapsBothWays)
{
    for (const Tipo &t : kTipos) {
        EXPECT_EQ(IndiceTipo(t.tipo), t.codigo) << t.tipo;
        std::int16_t code = t.codigo;
        // Preset so the test shows that NombreTipo overwrites the name rather than leaving it.
        QString name = QStringLiteral("stale");
        // In and out: code goes in as a panel code and comes back as the tipo.
        NombreTipo(code, name);
        EXPECT_EQ(code, t.tipo) << t.codigo;
        EXPECT_EQ(name, QLatin1String(t.nombre)) << t.codigo;
    }
}

TEST(TiposElemento, UnlistedTipoGivesPanelCode255)
{
    for (std::int16_t tipo : {15, 5, 45, 115, 121, 125, 255, -10, -32768, 32767})
        EXPECT_EQ(IndiceTipo(tipo), 255) << tipo;
}

TEST(TiposElemento, PanelCodeOfNoTypeReadsAsNotUsed)
{
    // 255 is the listed code of No Usado; the others belong to no type, and all of them give tipo
    // 0.
    for (std::int16_t start : {255, 3, 4, 5, 6, 16, 254, 256, -1, -32768, 32767}) {
        std::int16_t code = start;
        QString name = QStringLiteral("stale");
        NombreTipo(code, name);
        EXPECT_EQ(code, 0) << start;
        EXPECT_EQ(name, QStringLiteral("No Usado")) << start;
    }
}

TEST(TiposElemento, TableMatchesEditorListsAndAddressKinds)
{
    const std::set<int> detectorList{1073, 1074, 1075, 1076};
    const std::set<int> moduleList{1073, 1077, 1078, 1079, 1080, 1081, 1186, 1187, 1188};
    std::set<int> detectors, modules;
    for (const TipoElemento &t : Tabla()) {
        // Panel codes 0, 1 and 2 are the three detectors in kTipos.
        const bool isDetector = t.codigoPanel <= 2;
        // The editors tell detectors from modules by the code alone.
        if (t.tipo != kNoUsado) {
            EXPECT_EQ(isDetector, t.tipo < kPrimerModulo) << t.tipo;
        }
        if (t.tipo == 100) {
            EXPECT_EQ(t.texto, 0);
            continue;
        }
        // No Usado adds its text to both lists, which is why 1073 is in each; tipo 100 has no text
        // and is left out.
        if (t.tipo == kNoUsado || isDetector)
            detectors.insert(t.texto);
        if (t.tipo == kNoUsado || !isDetector)
            modules.insert(t.texto);
    }
    EXPECT_EQ(detectors, detectorList);
    EXPECT_EQ(modules, moduleList);
}

class Umbrales : public ::testing::Test {
protected:
    void SetUp() override { IniciarTablasUmbrales(); }
};

TEST_F(Umbrales, DetectorDefaultsAndLimits)
{
    struct Case {
        std::int16_t tipo, alarma, prealarma;
        std::int16_t limiteAlarma[4], limitePrealarma[4];
    };
    // The range texts below take their low and high ends from the last two limits, as ionic
    // prealarm 55<60<64 shows.
    const Case cases[] = {
        {10, 70, 60, {10, 80, 60, 70}, {8, 79, 55, 64}},
        {20, 39, 31, {10, 47, 30, 45}, {8, 46, 29, 44}},
        {30, 55, 45, {10, 75, 55, 55}, {8, 74, 45, 54}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AlarmaPorDefecto(c.tipo), c.alarma) << c.tipo;
        EXPECT_EQ(PrealarmaPorDefecto(c.tipo), c.prealarma) << c.tipo;
        for (std::int16_t s = 0; s < 4; ++s) {
            EXPECT_EQ(LimiteAlarma(c.tipo, s), c.limiteAlarma[s]) << c.tipo << " selector " << s;
            EXPECT_EQ(LimitePrealarma(c.tipo, s), c.limitePrealarma[s]) << c.tipo << " selector " << s;
        }
    }
}

TEST_F(Umbrales, NonDetectorGets255AndBadSelectorGets0)
{
    for (std::int16_t tipo : kNoDetectores) {
        EXPECT_EQ(AlarmaPorDefecto(tipo), 255) << tipo;
        EXPECT_EQ(PrealarmaPorDefecto(tipo), 255) << tipo;
        for (std::int16_t s = 0; s < 4; ++s) {
            EXPECT_EQ(LimiteAlarma(tipo, s), 255) << tipo << " selector " << s;
            EXPECT_EQ(LimitePrealarma(tipo, s), 255) << tipo << " selector " << s;
        }
    }
    // A bad selector gives 0 for every type, the non-detectors too, instead of their 255.
    for (std::int16_t tipo : {10, 20, 30, 0, 40, 7}) {
        for (std::int16_t s : {-1, 4, 7, 255, -32768}) {
            EXPECT_EQ(LimiteAlarma(tipo, s), 0) << tipo << " selector " << s;
            EXPECT_EQ(LimitePrealarma(tipo, s), 0) << tipo << " selector " << s;
        }
    }
}

TEST_F(Umbrales, ConvertirUmbral)
{
    struct Case { std::int16_t tipo, value, expected; };
    // The cut is where the formula reaches 250 (ionic 210 + 40, thermal 2 × 125, optical 2 × 109 +
    // 32), and from there on, and for any non-detector, the result is 250. Negative results are
    // kept until they leave 16 bits. Optical -16400 gives -32800 + 32 = -32768, which just fits.
    // Thermal -16385 gives -32770, which stops at -32768.
    const Case cases[] = {
        // ionisation: v + 40 below 210
        {10, 0, 40}, {10, 60, 100}, {10, 209, 249}, {10, 210, 250}, {10, 255, 250},
        {10, kMax16, 250}, {10, -5, 35}, {10, kMin16, kMin16 + 40},
        // optical: 2v + 32 below 110
        {20, 0, 32}, {20, 9, 50}, {20, 31, 94}, {20, 109, 250}, {20, 110, 250}, {20, 200, 250},
        {20, -20, -8},
        // thermal: 2v below 125
        {30, 0, 0}, {30, 45, 90}, {30, 124, 248}, {30, 125, 250}, {30, 255, 250}, {30, -7, -14},
        // results that do not fit 16 bits stop at its edge
        {20, -16400, kMin16}, {20, kMin16, kMin16}, {30, -16385, kMin16}, {30, kMin16, kMin16},
        {20, -16399, -32766}, {30, -16384, kMin16},
        // not a detector
        {0, 50, 250}, {40, 10, 250}, {100, 0, 250}, {120, 255, 250}, {15, 20, 250}, {-1, 0, 250},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertirUmbral(c.tipo, c.value), c.expected) << c.tipo << ", " << c.value;
}

TEST_F(Umbrales, DesconvertirUmbralRoundsHalvesDown)
{
    struct Case { std::int16_t tipo, value, expected; };
    // Halves round down, negatives too: thermal -7 is -3.5 and gives -4; optical 35 gives (35 -
    // 32) / 2 = 1.5, so 1; 32767 gives 16367.
    const Case cases[] = {
        // ionisation: v - 40 from 40, else 0
        {10, 39, 0}, {10, 40, 0}, {10, 41, 1}, {10, 110, 70}, {10, 250, 210}, {10, -100, 0},
        {10, kMax16, kMax16 - 40},
        // optical: floor((v - 32) / 2) from 32, else 0
        {20, 0, 0}, {20, 31, 0}, {20, 32, 0}, {20, 33, 0}, {20, 34, 1}, {20, 35, 1},
        {20, 53, 10}, {20, 109, 38}, {20, 110, 39}, {20, 250, 109}, {20, kMax16, 16367},
        // thermal: floor(v / 2), no lower guard
        {30, 7, 3}, {30, 8, 4}, {30, 0, 0}, {30, -1, -1}, {30, -7, -4}, {30, -8, -4},
        {30, kMin16, -16384}, {30, kMax16, 16383},
        // not a detector
        {0, 100, 0}, {40, 200, 0}, {100, 50, 0}, {-1, 50, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesconvertirUmbral(c.tipo, c.value), c.expected) << c.tipo << ", " << c.value;
}

TEST_F(Umbrales, ConversionRoundTripsBelowTheCut)
{
    // Below each cut the conversion is exact both ways; ASSERT ends the test at the first break
    // instead of reporting each of hundreds of values.
    const struct { std::int16_t tipo, cut; } detectors[] = {{10, 210}, {20, 110}, {30, 125}};
    for (const auto &d : detectors)
        for (std::int16_t v = 0; v < d.cut; ++v)
            ASSERT_EQ(DesconvertirUmbral(d.tipo, ConvertirUmbral(d.tipo, v)), v) << d.tipo << ", " << v;
}

TEST_F(Umbrales, ConvertedClampsAndDefaults)
{
    struct Case {
        std::int16_t tipo;
        std::int16_t alarmaMin, alarmaMax, alarma;
        std::int16_t prealarmaMin, prealarmaMax, prealarma;
    };
    // Worked for ionic: alarm limits 10 and 80 become 50 and 120; prealarm limits 8 and 79 become
    // 48 and 119; defaults 70 and 60 become 110 and 100.
    const Case cases[] = {
        {10, 50, 120, 110, 48, 119, 100},
        {20, 52, 126, 110, 48, 124, 94},
        {30, 20, 150, 110, 16, 148, 90},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ConvertirUmbral(c.tipo, LimiteAlarma(c.tipo, kMinimo)), c.alarmaMin) << c.tipo;
        EXPECT_EQ(ConvertirUmbral(c.tipo, LimiteAlarma(c.tipo, kMaximo)), c.alarmaMax) << c.tipo;
        EXPECT_EQ(ConvertirUmbral(c.tipo, AlarmaPorDefecto(c.tipo)), c.alarma) << c.tipo;
        EXPECT_EQ(ConvertirUmbral(c.tipo, LimitePrealarma(c.tipo, kMinimo)), c.prealarmaMin) << c.tipo;
        EXPECT_EQ(ConvertirUmbral(c.tipo, LimitePrealarma(c.tipo, kMaximo)), c.prealarmaMax) << c.tipo;
        EXPECT_EQ(ConvertirUmbral(c.tipo, PrealarmaPorDefecto(c.tipo)), c.prealarma) << c.tipo;
    }
}

TEST_F(Umbrales, RangeTexts)
{
    struct Case { std::int16_t tipo; const char *prealarma, *alarma, *prealarmaConv, *alarmaConv; };
    // The converted texts apply ConvertirUmbral to each part: optical alarm 30, 39 and 45 becomes
    // 92<110<122.
    const Case cases[] = {
        {10, "55<60<64", "60<70<70", "95<100<104", "100<110<110"},
        {20, "29<31<44", "30<39<45", "90<94<120", "92<110<122"},
        {30, "45<45<54", "55<55<55", "90<90<108", "110<110<110"},
        {0, "255<255<255", "255<255<255", "250<250<250", "250<250<250"},
        {80, "255<255<255", "255<255<255", "250<250<250", "250<250<250"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TextoRango(LimitePrealarma(c.tipo, kRangoBajo), PrealarmaPorDefecto(c.tipo),
                             LimitePrealarma(c.tipo, kRangoAlto)),
                  QLatin1String(c.prealarma)) << c.tipo;
        EXPECT_EQ(TextoRango(LimiteAlarma(c.tipo, kRangoBajo), AlarmaPorDefecto(c.tipo),
                             LimiteAlarma(c.tipo, kRangoAlto)),
                  QLatin1String(c.alarma)) << c.tipo;
        EXPECT_EQ(RangoPrealarmaConvertido(c.tipo), QLatin1String(c.prealarmaConv)) << c.tipo;
        EXPECT_EQ(RangoAlarmaConvertido(c.tipo), QLatin1String(c.alarmaConv)) << c.tipo;
    }
}

TEST(TextoRango, WritesZeroAsNothingAndNoPadding)
{
    // A zero part is written as nothing, so a zero low end leaves the text starting with '<'.
    EXPECT_EQ(TextoRango(0, 5, 10), QStringLiteral("<5<10"));
    EXPECT_EQ(TextoRango(0, 0, 0), QStringLiteral("<<"));
    EXPECT_EQ(TextoRango(-3, 7, 1000), QStringLiteral("-3<7<1000"));
}

TEST(UmbralesDetector, ResultsDoNotDependOnStartUpStep)
{
    // Tables are constant data: a read before start-up, or after a second start-up, agrees.
    const QString before = RangoAlarmaConvertido(20);
    const std::int16_t limitBefore = LimitePrealarma(10, kMaximo);
    IniciarTablasUmbrales();
    IniciarTablasUmbrales();
    EXPECT_EQ(RangoAlarmaConvertido(20), before);
    EXPECT_EQ(before, QStringLiteral("92<110<122"));
    EXPECT_EQ(LimitePrealarma(10, kMaximo), limitBefore);
    EXPECT_EQ(limitBefore, 79);
}

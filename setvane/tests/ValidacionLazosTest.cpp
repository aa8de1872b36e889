// The loop editor's checks, as plain functions over a row.
#include "ValidacionLazos.h"

#include "UmbralesDetector.h"

#include <gtest/gtest.h>

using namespace setvane;

namespace {

// A template row of a detector address (a < 128) or a module address, of type 0.
QVariantHash fila(int direccion, int tipo = 0)
{
    // The row has every column the checks read or write, with thresholds and converted values at
    // zero and ranges empty, so a test sees which ones a change filled in.
    return {{"Lazo", 2}, {"Direccion", direccion}, {"TxtPunto", QString(20, QLatin1Char(' '))}, {"Zona", 7},
            {"Tipo", tipo}, {"Evento", 0}, {"Pre_alarma", 0}, {"Alarma", 0}, {"Esquema", 7},
            {"PrealarmRange", QString()}, {"AlarmRange", QString()}, {"ConvertedPrealarm", 0},
            {"ConvertedAlarm", 0}, {"ConvertedPrealarmRange", QString()}, {"ConvertedAlarmRange", QString()}};
}

// `anterior` is read from the row itself, so the old value always agrees with the row given. The
// checks then edit the change's own copy of the row.
CambioCelda cambio(const char *campo, const QVariantHash &f, const QVariant &nuevo)
{
    CambioCelda c;
    c.campo = QLatin1String(campo);
    c.fila = f;
    c.anterior = f.value(c.campo);
    c.nuevo = nuevo;
    return c;
}

// First field picks the module grid, second is the version (-1 for none), third supplies a
// manoeuvre number; detector rules leave it empty.
const ReglaLazo kDetectoresV1{false, 1, {}};
const ReglaLazo kDetectoresSinVersion{false, -1, {}};

} // namespace

// Each case puts a type of the other grid on the address: below 128 types 40, 120, 100 give
// kStrEsModulo; from 128 types 10, 39, 1 give kStrEsSensor.
TEST(ValidacionLazos, ATypeThatDoesNotFitTheAddressIsRefusedWithItsMessage)
{
    struct Caso {
        int direccion;
        int tipo;
        bool modulos;
        int mensaje;
    };
    const Caso casos[] = {
        {1, 40, false, kStrEsModulo}, {125, 120, false, kStrEsModulo}, {100, 100, false, kStrEsModulo},
        {128, 10, true, kStrEsSensor}, {252, 39, true, kStrEsSensor}, {200, 1, true, kStrEsSensor},
    };
    for (const Caso &c : casos) {
        // Address times 1000 plus type, so 125120 names address 125 with type 120.
        SCOPED_TRACE(c.direccion * 1000 + c.tipo);
        // The starting type fits the grid (50 for modules, 10 for detectors), so only the new
        // value is wrong.
        const QVariantHash antes = fila(c.direccion, c.modulos ? 50 : 10);
        CambioCelda ca = cambio("Tipo", antes, c.tipo);
        // A manoeuvre of 4 is on offer, so an empty `alGuardar` shows the refusal queued nothing
        // even when one was available.
        const EfectoLazo e = comprobarCeldaLazo(ca, ReglaLazo{c.modulos, 1, [] { return std::optional<int>(4); }});
        EXPECT_TRUE(ca.cancelar);
        EXPECT_EQ(ca.mensaje, c.mensaje);
        EXPECT_EQ(ca.fila, antes) << "nothing else of the row changes";
        EXPECT_TRUE(ca.alGuardar.isEmpty());
        EXPECT_FALSE(e.bloquearUmbrales.has_value());
    }
}

TEST(ValidacionLazos, ADetectorTypeSetsItsDefaultsRangesAndConvertedValues)
{
    CambioCelda c = cambio("Tipo", fila(5), 20);
    // Defaults for type 20 on detector 5: 31 and 39, ranges written min<value<max, converted 94
    // and 110.
    EfectoLazo e = comprobarCeldaLazo(c, kDetectoresV1);
    EXPECT_FALSE(c.cancelar);
    EXPECT_EQ(c.mensaje, 0);
    EXPECT_EQ(c.fila["Pre_alarma"].toInt(), 31);
    EXPECT_EQ(c.fila["Alarma"].toInt(), 39);
    EXPECT_EQ(c.fila["PrealarmRange"].toString(), QStringLiteral("29<31<44"));
    EXPECT_EQ(c.fila["AlarmRange"].toString(), QStringLiteral("30<39<45"));
    EXPECT_EQ(c.fila["ConvertedPrealarm"].toInt(), 94);
    EXPECT_EQ(c.fila["ConvertedAlarm"].toInt(), 110);
    EXPECT_EQ(c.fila["ConvertedPrealarmRange"].toString(), QStringLiteral("90<94<120"));
    EXPECT_EQ(c.fila["ConvertedAlarmRange"].toString(), QStringLiteral("92<110<122"));
    EXPECT_EQ(e.bloquearUmbrales, false);
    EXPECT_EQ(c.fila["Esquema"].toInt(), 7) << "detectors keep their manoeuvre";

    // Back to 0: zeros, empty ranges, the columns locked.
    CambioCelda v = cambio("Tipo", c.fila, 0);
    e = comprobarCeldaLazo(v, kDetectoresV1);
    for (const char *campo : {"Pre_alarma", "Alarma", "ConvertedPrealarm", "ConvertedAlarm"})
        EXPECT_EQ(v.fila[campo].toInt(), 0) << campo;
    for (const char *campo : {"PrealarmRange", "AlarmRange", "ConvertedPrealarmRange", "ConvertedAlarmRange"})
        EXPECT_EQ(v.fila[campo].toString(), QString()) << campo;
    EXPECT_EQ(e.bloquearUmbrales, true);
    // With version 1 the lock covers the panel and converted thresholds but none of the range
    // columns.
    EXPECT_EQ(columnasUmbral(kDetectoresV1),
              (QStringList{"Pre_alarma", "Alarma", "ConvertedPrealarm", "ConvertedAlarm"}));

    // Without a version the six version-1 columns are never touched.
    QVariantHash vieja = fila(5);
    // Non-default values here make it visible that the change leaves them alone.
    vieja["ConvertedAlarm"] = 77;
    vieja["AlarmRange"] = QStringLiteral("x");
    CambioCelda s = cambio("Tipo", vieja, 20);
    comprobarCeldaLazo(s, kDetectoresSinVersion);
    EXPECT_EQ(s.fila["Pre_alarma"].toInt(), 31);
    EXPECT_EQ(s.fila["ConvertedAlarm"].toInt(), 77);
    EXPECT_EQ(s.fila["AlarmRange"].toString(), QStringLiteral("x"));
    // Staying 0 rather than 94 shows that no converted value is computed without a version.
    EXPECT_EQ(s.fila["ConvertedPrealarm"].toInt(), 0);
    EXPECT_EQ(columnasUmbral(kDetectoresSinVersion), (QStringList{"Pre_alarma", "Alarma"}));
}

// Type 10 row with alarm 70. Traced: alarm 90 gives 80, alarm 5 gives 10 and pushes pre to 9, pre
// 75 gives 69, pre 2 gives 8. An equal pre of 60 stays. Unreadable text gives 70 for the alarm,
// and 60 for a pre that was 10.
TEST(ValidacionLazos, PanelThresholdsAreClampedAndKeptInOrder)
{
    struct Caso {
        int tipo;
        const char *campo;
        QVariant escrito;
        int pre;      // Pre_alarma before
        int esperadoPre;
        int esperadoAl;
    };
    const Caso casos[] = {
        {10, "Alarma", QStringLiteral("90"), 60, 60, 80},
        {10, "Alarma", QStringLiteral("abc"), 60, 60, 70},
        {10, "Alarma", QStringLiteral("5"), 60, 9, 10},
        {10, "Alarma", QStringLiteral("50"), 60, 49, 50},
        {10, "Alarma", QStringLiteral("60"), 60, 60, 60},
        {10, "Alarma", QStringLiteral("70.5"), 60, 60, 70},
        {10, "Pre_alarma", QStringLiteral("75"), 60, 69, 70}, // above the alarm: just below it
        {10, "Pre_alarma", QStringLiteral("2"), 60, 8, 70},
        {10, "Pre_alarma", QStringLiteral("x"), 10, 60, 70},
        {0, "Alarma", QStringLiteral("12"), 0, 0, 255},       // a type without thresholds
        {0, "Pre_alarma", QStringLiteral("12"), 0, 255, 0},   // order rule: alarm 0 leaves it
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.escrito.toString().toStdString());
        QVariantHash f = fila(5, c.tipo);
        f["Pre_alarma"] = c.pre;
        // Type 0 starts with alarm 0, as fila leaves it, so the order rule sees no alarm to stay
        // under.
        f["Alarma"] = c.tipo ? 70 : 0;
        CambioCelda ca = cambio(c.campo, f, c.escrito);
        comprobarCeldaLazo(ca, kDetectoresV1);
        EXPECT_FALSE(ca.cancelar);
        // `nuevo` is what goes into the edited cell and must match the value left in the row.
        EXPECT_EQ(ca.nuevo.toInt(), QLatin1String(c.campo) == QLatin1String("Alarma") ? c.esperadoAl : c.esperadoPre);
        EXPECT_EQ(ca.fila["Pre_alarma"].toInt(), c.esperadoPre);
        EXPECT_EQ(ca.fila["Alarma"].toInt(), c.esperadoAl);
        // Both converted columns follow the final panel values, including the threshold that was
        // pushed.
        EXPECT_EQ(ca.fila["ConvertedAlarm"].toInt(), UmbralesDetector::ConvertirUmbral(c.tipo, c.esperadoAl));
        EXPECT_EQ(ca.fila["ConvertedPrealarm"].toInt(), UmbralesDetector::ConvertirUmbral(c.tipo, c.esperadoPre));
    }
}

// Optical type 20 row at its defaults. Converted alarm 53 is kept, pushes converted pre to 52, and
// both panel values become 10. Converted pre 200 becomes 109, just under 110, with panel pre 38.
// Unreadable text keeps 110. On type 0, 12 becomes 250 and alarm stays 0.
TEST(ValidacionLazos, ConvertedThresholdsAreClampedInTheirUnitsAndGiveThePanelValues)
{
    QVariantHash optico = fila(5, 20);
    optico["Pre_alarma"] = 31;
    optico["Alarma"] = 39;
    optico["ConvertedPrealarm"] = 94;
    optico["ConvertedAlarm"] = 110;

    CambioCelda a = cambio("ConvertedAlarm", optico, QStringLiteral("53"));
    comprobarCeldaLazo(a, kDetectoresV1);
    EXPECT_EQ(a.nuevo.toInt(), 53);
    EXPECT_EQ(a.fila["ConvertedPrealarm"].toInt(), 52);
    EXPECT_EQ(a.fila["Alarma"].toInt(), 10);
    EXPECT_EQ(a.fila["Pre_alarma"].toInt(), 10);

    CambioCelda p = cambio("ConvertedPrealarm", optico, QStringLiteral("200"));
    comprobarCeldaLazo(p, kDetectoresV1);
    EXPECT_EQ(p.nuevo.toInt(), 109);
    EXPECT_EQ(p.fila["Pre_alarma"].toInt(), 38);
    EXPECT_EQ(p.fila["Alarma"].toInt(), 39);

    CambioCelda n = cambio("ConvertedAlarm", optico, QStringLiteral("abc"));
    comprobarCeldaLazo(n, kDetectoresV1);
    EXPECT_EQ(n.nuevo.toInt(), 110);

    // A converted cell of a type without thresholds.
    CambioCelda s = cambio("ConvertedAlarm", fila(5, 0), QStringLiteral("12"));
    comprobarCeldaLazo(s, kDetectoresV1);
    EXPECT_EQ(s.nuevo.toInt(), 250);
    EXPECT_EQ(s.fila["Alarma"].toInt(), 0);
}

TEST(ValidacionLazos, ModulesGetTheirManoeuvreInTheirOwnRow)
{
    int preguntas = 0;
    // `preguntas` counts how often the manoeuvre is asked for.
    const ReglaLazo libre4{true, 1, [&] { ++preguntas; return std::optional<int>(4); }};
    CambioCelda ext = cambio("Tipo", fila(130, 0), kTipoExtincion);
    EfectoLazo e = comprobarCeldaLazo(ext, libre4);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(ext.fila["Esquema"].toInt(), 4);
    EXPECT_EQ(ext.alGuardar.size(), 1) << "the manoeuvre's modes go with the row's write";
    EXPECT_EQ(ext.fila["Pre_alarma"].toInt(), 0);
    EXPECT_EQ(e.bloquearUmbrales, true);
    EXPECT_EQ(ext.fila["ConvertedAlarmRange"].toString(), QString()) << "the module grid has no such column";
    // A module rule of version 1 locks only the two panel columns, unlike the detector rule's
    // four.
    EXPECT_EQ(columnasUmbral(libre4), (QStringList{"Pre_alarma", "Alarma"}));

    const ReglaLazo ninguna{true, 1, [] { return std::optional<int>(); }};
    CambioCelda sin = cambio("Tipo", fila(130, 0), kTipoExtincion);
    comprobarCeldaLazo(sin, ninguna);
    // With no manoeuvre offered, the row gets kManiobraSinLibre and nothing is queued for the
    // save.
    EXPECT_EQ(sin.fila["Esquema"].toInt(), kManiobraSinLibre);
    EXPECT_TRUE(sin.alGuardar.isEmpty());

    // Starting from type 120, other types get kManiobraModulo and zero thresholds; the count still
    // at 1 shows no manoeuvre was asked for.
    for (const int tipo : {0, 40, 60, 110}) {
        CambioCelda otro = cambio("Tipo", fila(130, 120), tipo);
        comprobarCeldaLazo(otro, libre4);
        EXPECT_EQ(otro.fila["Esquema"].toInt(), kManiobraModulo) << tipo;
        EXPECT_EQ(otro.fila["Pre_alarma"].toInt(), 0);
        EXPECT_EQ(otro.fila["Alarma"].toInt(), 0);
    }
    EXPECT_EQ(preguntas, 1);
}

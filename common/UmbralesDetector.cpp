/*
 * Gives default thresholds, range limits and conversions for three detector kinds, the Tipo values
 * whose panel code is 0, 1 or 2, each taken from three-column tables by that code. The conversion
 * maps a stored threshold to the shown scale and back, and the range texts chain the low limit,
 * the default and the high limit through that conversion. Any other Tipo gets kSinUmbral, 0 or
 * kConvertidoSinUmbral.
 */
#include "UmbralesDetector.h"

#include "TiposElemento.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace UmbralesDetector {

namespace {

using Tabla = std::array<std::int16_t, 3>; // ionisation, optical, thermal

constexpr Tabla kAlarmaPorDefecto{70, 39, 55};
constexpr Tabla kPrealarmaPorDefecto{60, 31, 45};
constexpr std::array<Tabla, 4> kLimiteAlarma{{
    {10, 10, 10},
    {80, 47, 75},
    {60, 30, 55},
    {70, 45, 55},
}};
constexpr std::array<Tabla, 4> kLimitePrealarma{{
    {8, 8, 8},
    {79, 46, 74},
    {55, 29, 45},
    {64, 44, 54},
}};

// Detector index of a Tipo, or -1 when the Tipo has no thresholds.
int indiceDetector(std::int16_t tipo)
{
    // Tipo 10 gives code 0, 20 gives 1 and 30 gives 2; every other Tipo, including unknown ones
    // mapped to 255, gives -1, so the code also serves as the column of each table.
    const std::int16_t codigo = TiposElemento::IndiceTipo(tipo);
    return codigo >= 0 && codigo <= 2 ? codigo : -1;
}

std::int16_t deTabla(const Tabla &tabla, std::int16_t tipo)
{
    const int d = indiceDetector(tipo);
    return d < 0 ? kSinUmbral : tabla[d];
}

std::int16_t limite(const std::array<Tabla, 4> &tablas, std::int16_t tipo, std::int16_t selector)
{
    // A selector outside kMinimo..kRangoAlto returns 0 before any table is indexed; inside that
    // range it picks the table's row.
    if (selector < kMinimo || selector > kRangoAlto)
        return 0;
    return deTabla(tablas[selector], tipo);
}

// Results are 16-bit; inputs far below any threshold would overflow, so they stop at the edge.
std::int16_t aEntero16(double value)
{
    return static_cast<std::int16_t>(std::clamp<double>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// Format "##": no leading zeros, and 0 written as nothing.
QString numero(std::int16_t value)
{
    return value == 0 ? QString() : QString::number(value);
}

} // namespace

void IniciarTablasUmbrales() {}

std::int16_t AlarmaPorDefecto(std::int16_t tipo)
{
    return deTabla(kAlarmaPorDefecto, tipo);
}

std::int16_t PrealarmaPorDefecto(std::int16_t tipo)
{
    return deTabla(kPrealarmaPorDefecto, tipo);
}

std::int16_t LimiteAlarma(std::int16_t tipo, std::int16_t selector)
{
    return limite(kLimiteAlarma, tipo, selector);
}

std::int16_t LimitePrealarma(std::int16_t tipo, std::int16_t selector)
{
    return limite(kLimitePrealarma, tipo, selector);
}

std::int16_t ConvertirUmbral(std::int16_t tipo, std::int16_t value)
{
    const int v = value;
    switch (indiceDetector(tipo)) {
    case 0:
        // Worked: ionisation 70 gives 110, optical 39 gives (39-9)*2+50 = 110, thermal 55 gives
        // 110; a value at or above each formula's bound gives kConvertidoSinUmbral.
        return v < 210 ? aEntero16(v + 40) : kConvertidoSinUmbral;
    case 1:
        return v < 110 ? aEntero16((v - 9) * 2 + 50) : kConvertidoSinUmbral;
    case 2:
        return v < 125 ? aEntero16(v * 2) : kConvertidoSinUmbral;
    default:
        return kConvertidoSinUmbral;
    }
}

std::int16_t DesconvertirUmbral(std::int16_t tipo, std::int16_t value)
{
    const double v = value;
    switch (indiceDetector(tipo)) {
    case 0:
        // The inverse of ConvertirUmbral: ionisation 110 gives 70, optical 110 gives floor(60/2+9)
        // = 39, and a value below 40 or 32 gives 0.
        return v >= 40 ? aEntero16(v - 40) : 0;
    case 1:
        return v >= 32 ? aEntero16(std::floor((v - 50) / 2 + 9)) : 0;
    case 2:
        // std::floor: integer division would round a negative odd value up.
        return aEntero16(std::floor(v / 2));
    default:
        return 0;
    }
}

QString TextoRango(std::int16_t low, std::int16_t defaultValue, std::int16_t high)
{
    // A zero end shows as nothing, so low 0, default 110, high 150 gives "<110<150".
    return numero(low) + QLatin1Char('<') + numero(defaultValue) + QLatin1Char('<') + numero(high);
}

QString RangoPrealarmaConvertido(std::int16_t tipo)
{
    return TextoRango(ConvertirUmbral(tipo, LimitePrealarma(tipo, kRangoBajo)),
                      ConvertirUmbral(tipo, PrealarmaPorDefecto(tipo)),
                      ConvertirUmbral(tipo, LimitePrealarma(tipo, kRangoAlto)));
}

QString RangoAlarmaConvertido(std::int16_t tipo)
{
    return TextoRango(ConvertirUmbral(tipo, LimiteAlarma(tipo, kRangoBajo)),
                      ConvertirUmbral(tipo, AlarmaPorDefecto(tipo)),
                      ConvertirUmbral(tipo, LimiteAlarma(tipo, kRangoAlto)));
}

} // namespace UmbralesDetector

#pragma once
// Alarm and pre-alarm thresholds of the three analogue detectors: defaults, limits,
// and the conversion between the value the panel stores and the value the loop
// editor shows in its converted columns. Every function takes the device's Tipo;
// a Tipo that is not a detector has no thresholds and gets the fixed fall-backs below.
#include <QString>
#include <cstdint>

namespace UmbralesDetector {

// Selectors of LimiteAlarma and LimitePrealarma.
constexpr std::int16_t kMinimo = 0;     // clamps of a typed threshold
constexpr std::int16_t kMaximo = 1;
constexpr std::int16_t kRangoBajo = 2;  // ends of the range shown around the default
constexpr std::int16_t kRangoAlto = 3;

constexpr std::int16_t kSinUmbral = 255;           // default or limit of a non-detector
constexpr std::int16_t kConvertidoSinUmbral = 250; // ConvertirUmbral beyond its cut

// Start-up step of the configuration program. The tables are constant data, so
// no result depends on whether or how often this ran.
void IniciarTablasUmbrales();

// Panel thresholds; 255 when the Tipo is not a detector.
std::int16_t AlarmaPorDefecto(std::int16_t tipo);
std::int16_t PrealarmaPorDefecto(std::int16_t tipo);
// 0 for a selector outside 0 to 3, whatever the Tipo; else 255 when the Tipo is not a detector.
std::int16_t LimiteAlarma(std::int16_t tipo, std::int16_t selector);
std::int16_t LimitePrealarma(std::int16_t tipo, std::int16_t selector);

// Panel threshold -> converted threshold; 250 at and beyond each detector's cut and
// for a non-detector.
std::int16_t ConvertirUmbral(std::int16_t tipo, std::int16_t value);
// Converted threshold -> panel threshold, halves rounded down; 0 below each
// detector's floor and for a non-detector.
std::int16_t DesconvertirUmbral(std::int16_t tipo, std::int16_t value);

// "low<default<high", each number written without leading zeros, 0 as nothing.
// The loop editor also writes its unconverted ranges with it.
QString TextoRango(std::int16_t low, std::int16_t defaultValue, std::int16_t high);
// Range texts of the converted thresholds.
QString RangoPrealarmaConvertido(std::int16_t tipo);
QString RangoAlarmaConvertido(std::int16_t tipo);

} // namespace UmbralesDetector

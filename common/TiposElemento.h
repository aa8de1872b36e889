#pragma once
// Loop device types: the code a project stores in Elementos.Tipo, the code the
// panel uses in its loop blocks, and the type name a receive stores in TxtTipo.
#include <QString>
#include <cstdint>
#include <span>

namespace TiposElemento {

struct TipoElemento {
    std::int16_t tipo;        // Elementos.Tipo
    std::int16_t codigoPanel; // device type byte of a loop record
    const char *nombre;       // Elementos.TxtTipo, never translated
    int texto;                // string number of the loop editor's type list, 0 when the list has none
};

constexpr std::int16_t kNoUsado = 0;
constexpr std::int16_t kCodigoNoUsado = 255;
// A Tipo below this one belongs to a detector address, from it on to a module address.
constexpr std::int16_t kPrimerModulo = 40;

// Every type, in ascending Tipo order.
std::span<const TipoElemento> Tabla();

// Panel code of a Tipo; 255 for every Tipo that is not in the table.
std::int16_t IndiceTipo(std::int16_t tipo);

// code enters as a panel code and leaves as its Tipo; name receives the type's name.
// Codes of no type give Tipo 0 and "No Usado".
void NombreTipo(std::int16_t &code, QString &name);

} // namespace TiposElemento

/*
 * Maps loop device types between a project's Tipo and the panel's code by linear scans of one
 * fixed table in ascending Tipo order, which Tabla exposes directly.
 */
#include "TiposElemento.h"

#include <array>

namespace TiposElemento {

namespace {

constexpr std::array<TipoElemento, 13> kTabla{{
    {0, 255, "No Usado", 1073},
    {10, 0, "Ionico", 1074},
    {20, 1, "Optico", 1075},
    {30, 2, "Termico", 1076},
    {40, 9, "Zona", 1077},
    {50, 10, "Pulsador", 1078},
    {60, 14, "Rele LT", 1079},
    {70, 13, "Rele CT", 1080},
    {80, 12, "Sirena", 1081},
    {90, 11, "Ent. Logica", 1186},
    {100, 8, "Ent. Analogica", 0},
    {110, 15, "Retenedor", 1187},
    {120, 7, "Extincion", 1188},
}};

} // namespace

std::span<const TipoElemento> Tabla()
{
    return kTabla;
}

std::int16_t IndiceTipo(std::int16_t tipo)
{
    // The first entry with a matching Tipo wins; an unlisted Tipo such as 15 gives 255.
    for (const TipoElemento &t : kTabla)
        if (t.tipo == tipo)
            return t.codigoPanel;
    return kCodigoNoUsado;
}

void NombreTipo(std::int16_t &code, QString &name)
{
    for (const TipoElemento &t : kTabla) {
        if (t.codigoPanel == code) {
            code = t.tipo;
            name = QString::fromLatin1(t.nombre);
            return;
        }
    }
    // Codes of no type read back as an address not in use.
    code = kTabla[0].tipo;
    name = QString::fromLatin1(kTabla[0].nombre);
}

} // namespace TiposElemento

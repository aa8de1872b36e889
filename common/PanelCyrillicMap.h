#pragma once
// The panels' own display character set for Cyrillic. A Cyrillic letter that looks like a Latin
// one is shown with that Latin letter, every other with a code of 160-199 or 224-230. The map
// pairs the 64 Windows-1251 codes of А to я with those panel codes, one to one, and sends every
// code outside it that the other side cannot show to "?". Bytes only: the configuration
// program converts project texts with it, the monitor the texts of panel events.
#include <array>
#include <cstdint>

namespace varnel {

namespace cirilico {

using Tabla = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t kInterrogacion = 63; // "?"
inline constexpr int kPrimero = 192;               // Windows-1251 "А"

// The panel code of each Windows-1251 code from 192 (А) to 255 (я).
inline constexpr std::array<std::uint8_t, 64> kPares = {
    65,  160, 66,  161, 224, 69,  163, 164, 165, 166, 75,  167, 77,  72,  79,  168, // А-П
    80,  67,  84,  169, 170, 88,  225, 171, 172, 226, 173, 174, 98,  175, 176, 177, // Р-Я
    97,  178, 179, 180, 227, 101, 182, 183, 184, 185, 186, 187, 188, 189, 111, 190, // а-п
    112, 99,  191, 121, 228, 120, 229, 192, 193, 230, 194, 195, 196, 197, 198, 199, // р-я
};

constexpr Tabla hacerHaciaPanel()
{
    Tabla t{};
    for (int c = 0; c < 256; ++c) {
        const bool interrogacion = (c >= 1 && c <= 31) || c == 92 || (c >= 123 && c <= 191);
        t[c] = interrogacion ? kInterrogacion : std::uint8_t(c);
    }
    for (int i = 0; i < 64; ++i)
        t[kPrimero + i] = kPares[i];
    return t;
}

constexpr Tabla hacerDesdePanel()
{
    Tabla t{};
    for (int c = 0; c < 256; ++c) {
        const bool interrogacion = (c >= 1 && c <= 31) || c == 92 || (c >= 123 && c <= 159) || c == 162 ||
                                   c == 181 || (c >= 200 && c <= 223) || c >= 231;
        t[c] = interrogacion ? kInterrogacion : std::uint8_t(c);
    }
    for (int i = 0; i < 64; ++i)
        t[kPares[i]] = std::uint8_t(kPrimero + i);
    return t;
}

inline constexpr Tabla kHaciaPanel = hacerHaciaPanel();
inline constexpr Tabla kDesdePanel = hacerDesdePanel();

} // namespace cirilico

class PanelCyrillicMap {
public:
    static constexpr std::uint8_t kInterrogacion = cirilico::kInterrogacion;
    static constexpr const std::array<std::uint8_t, 64> &kPares = cirilico::kPares;

    // Windows-1251 code -> panel code.
    static constexpr std::uint8_t haciaPanel(std::uint8_t codigo) { return cirilico::kHaciaPanel[codigo]; }
    // Panel code -> Windows-1251 code.
    static constexpr std::uint8_t desdePanel(std::uint8_t codigo) { return cirilico::kDesdePanel[codigo]; }
};

} // namespace varnel

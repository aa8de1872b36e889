// The panels' Cyrillic map, both directions, every byte.
#include "CodePage.h"
#include "PanelCyrillicMap.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using varnel::PanelCyrillicMap;

namespace {

// True when c lies in any of the closed ranges [a, b]; an empty list gives false.
bool enRango(int c, std::initializer_list<std::pair<int, int>> rangos)
{
    for (const auto &[a, b] : rangos)
        if (c >= a && c <= b)
            return true;
    return false;
}

// The Windows-1251 byte of a character, so expectations can be written as Cyrillic text.
std::uint8_t cp1251(QChar c)
{
    return std::uint8_t(varnel::encodeCodePageChar(c, 1251));
}

} // namespace

TEST(PanelCyrillicMap, TheSixtyFourPairsAreOneToOneAndRoundTrip)
{
    std::set<int> panel;
    // Codes 192 to 255 are the ones with a pair; a panel code reached twice would leave the set
    // below 64, and each must map back to where it started.
    for (int c = 192; c <= 255; ++c) {
        const std::uint8_t p = PanelCyrillicMap::haciaPanel(std::uint8_t(c));
        panel.insert(p);
        EXPECT_EQ(PanelCyrillicMap::desdePanel(p), c) << c;
    }
    EXPECT_EQ(panel.size(), 64u);
    // 19 Latin letters, 38 codes of 160-199 and 224-230.
    int latinas = 0, altas = 0, bajas = 0;
    for (const int p : panel) {
        latinas += QChar(p).isLetter() && p < 128;
        altas += p >= 160 && p <= 199;
        bajas += p >= 224 && p <= 230;
    }
    EXPECT_EQ(latinas, 19);
    EXPECT_EQ(altas, 38);
    EXPECT_EQ(bajas, 7);
    EXPECT_EQ(panel.count(162) + panel.count(181), 0u);
}

TEST(PanelCyrillicMap, EveryByteIsClassifiedInBothDirections)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const int hacia = PanelCyrillicMap::haciaPanel(std::uint8_t(c));
        // Below 192, codes 1 to 31, 92 and 123 to 191 turn to '?'; zero and the rest pass
        // unchanged.
        if (c >= 192)
            EXPECT_EQ(hacia, PanelCyrillicMap::kPares[c - 192]);
        else if (enRango(c, {{1, 31}, {92, 92}, {123, 191}}))
            EXPECT_EQ(hacia, '?');
        else
            EXPECT_EQ(hacia, c);

        const int desde = PanelCyrillicMap::desdePanel(std::uint8_t(c));
        const auto *par = std::find(PanelCyrillicMap::kPares.begin(), PanelCyrillicMap::kPares.end(), c);
        if (par != PanelCyrillicMap::kPares.end())
            EXPECT_EQ(desde, 192 + (par - PanelCyrillicMap::kPares.begin()));
        else if (enRango(c, {{1, 31}, {92, 92}, {123, 159}, {162, 162}, {181, 181}, {200, 223}, {231, 255}}))
            EXPECT_EQ(desde, '?');
        else
            EXPECT_EQ(desde, c);
    }
}

TEST(PanelCyrillicMap, LettersThatLookLatinComeBackCyrillic)
{
    const QString cirilicas = QString::fromUtf8("АсуБ");
    const char latinas[] = {'A', 'c', 'y'};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PanelCyrillicMap::desdePanel(std::uint8_t(latinas[i])), cp1251(cirilicas[i])) << latinas[i];
    EXPECT_EQ(PanelCyrillicMap::desdePanel(160), cp1251(cirilicas[3]));
    for (const QChar c : QString::fromUtf8("Ёё\\{|}~"))
        EXPECT_EQ(PanelCyrillicMap::haciaPanel(cp1251(c)), '?') << int(c.unicode());
    // ПРИВЕТ
    const QString privet = QString::fromUtf8("ПРИВЕТ");
    // 80, 66, 69 and 84 are ASCII P, B, E and T: letters with a Latin twin go out as that letter,
    // the others to codes above 159.
    const int esperado[] = {168, 80, 165, 66, 69, 84};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PanelCyrillicMap::haciaPanel(cp1251(privet[i])), esperado[i]);
}

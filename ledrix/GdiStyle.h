#pragma once
// Pen, brush and font exactly as a plan file stores them, and the one place that turns them
// into Qt's drawing tools. The stored values are never rewritten to what Qt can show: a plan
// read and saved again keeps them byte for byte.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ledrix {

// A colour as 0x00BBGGRR.
using Colorref = std::uint32_t;

constexpr Colorref rgb(int r, int g, int b)
{
    return Colorref(r & 0xFF) | (Colorref(g & 0xFF) << 8) | (Colorref(b & 0xFF) << 16);
}
QColor toQColor(Colorref colour);
Colorref fromQColor(const QColor &colour);

enum PenStyle : std::uint32_t {
    PenSolid = 0,
    PenDash = 1,
    PenDot = 2,
    PenDashDot = 3,
    PenDashDotDot = 4,
    PenNull = 5,
    PenInsideFrame = 6,   // the outline lies inside the shape's rectangle
};

enum BrushStyle : std::uint32_t { BrushSolid = 0, BrushNull = 1, BrushHatched = 2 };

enum HatchStyle : std::int32_t {
    HatchHorizontal = 0,
    HatchVertical = 1,
    HatchForwardDiagonal = 2,
    HatchBackwardDiagonal = 3,
    HatchCross = 4,
    HatchDiagonalCross = 5,
};

struct LogPen {
    std::uint32_t style = PenSolid;
    std::int32_t widthX = 0;   // in logical units; only x sets the drawn width
    std::int32_t widthY = 0;
    Colorref colour = 0;
    bool operator==(const LogPen &) const = default;
};
static_assert(sizeof(LogPen) == 16);

struct LogBrush {
    std::uint32_t style = BrushSolid;
    Colorref colour = 0;
    std::int32_t hatch = 0;
    bool operator==(const LogBrush &) const = default;
};
static_assert(sizeof(LogBrush) == 12);

inline constexpr int kFaceNameSize = 32;

// The font record of the single-byte character set: 60 bytes, the face NUL-terminated.
struct LogFont {
    std::int32_t height = 0;   // < 0: character height, > 0: cell height, logical units
    std::int32_t width = 0;    // average character width, 0 for the face's own
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;   // 0 to 1000, 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::array<char, kFaceNameSize> faceName{};

    // The face up to its NUL, in the process-wide single-byte code page.
    QString face() const;
    // Stores `face` in that code page, cut to 31 bytes so the NUL always fits.
    void setFace(const QString &face);
    bool operator==(const LogFont &) const = default;
};
static_assert(sizeof(LogFont) == 60);
static_assert(offsetof(LogFont, italic) == 20 && offsetof(LogFont, faceName) == 28);

// The drawing tools for a device with `scaleX` and `scaleY` device pixels per logical unit.
// nullopt when the record cannot become a tool (an unknown style or hatch, a font too large
// to draw): the caller then skips the object.
std::optional<QPen> makePen(const LogPen &pen, double scaleX);
std::optional<QBrush> makeBrush(const LogBrush &brush);
std::optional<QFont> makeFont(const LogFont &font, double scaleX, double scaleY);

// Largest glyph height in device pixels that a font may ask for.
inline constexpr int kMaxFontPixels = 32767;

} // namespace ledrix

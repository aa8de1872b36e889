/*
 * Converts the stored pen, brush, font and colour records into Qt drawing tools and colours, and
 * reads and writes the font record's fixed-size face field through the single-byte code page. The
 * makers never modify the record they get; for values with no Qt equivalent they return nullopt so
 * callers can skip the object. makeFont resolves the face through a per-run cache of font-database
 * answers and otherwise uses the default sans-serif family.
 */
#include "GdiStyle.h"

#include "AnsiCodePage.h"

#include <QFontDatabase>
#include <QHash>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ledrix {

QColor toQColor(Colorref colour)
{
    // Red sits in the low byte: 0x0000FF gives pure red.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

Colorref fromQColor(const QColor &colour)
{
    return rgb(colour.red(), colour.green(), colour.blue());
}

QString LogFont::face() const
{
    // The face ends at the first NUL or, if there is none, after all 32 bytes.
    const auto end = std::find(faceName.begin(), faceName.end(), '\0');
    return varnel::fromAnsi(QByteArray(faceName.data(), int(end - faceName.begin())));
}

void LogFont::setFace(const QString &face)
{
    QByteArray bytes = varnel::toAnsi(face);
    bytes.truncate(kFaceNameSize - 1);
    // Zero-filling before the copy leaves the 32nd byte as the terminating NUL and no bytes of a
    // longer previous face behind.
    faceName.fill('\0');
    std::memcpy(faceName.data(), bytes.constData(), size_t(bytes.size()));
}

std::optional<QPen> makePen(const LogPen &pen, double scaleX)
{
    Qt::PenStyle style;
    switch (pen.style) {
    case PenSolid:
    // An inside-frame pen draws as a plain solid line here.
    case PenInsideFrame: style = Qt::SolidLine; break;
    case PenDash: style = Qt::DashLine; break;
    case PenDot: style = Qt::DotLine; break;
    case PenDashDot: style = Qt::DashDotLine; break;
    case PenDashDotDot: style = Qt::DashDotDotLine; break;
    case PenNull: return QPen(Qt::NoPen);
    // Any style value outside the seven known ones cannot be drawn.
    default: return std::nullopt;
    }
    // Width 0 is one pixel whatever the mapping; a wider pen scales with it but never
    // falls below one pixel.
    const double logical = std::abs(double(pen.widthX));
    // A width of 3 units at 0.5 pixels per unit rounds 1.5 up to 2 pixels; at 0.1 it rounds to 0
    // and is raised to 1.
    const double width = pen.widthX == 0 ? 1.0 : std::max(1.0, std::round(logical * scaleX));
    // Only one-pixel pens show a dash pattern.
    if (width > 1.0 && style != Qt::SolidLine)
        style = Qt::SolidLine;
    QPen result(QBrush(toQColor(pen.colour)), width, style, Qt::RoundCap, Qt::RoundJoin);
    return result;
}

std::optional<QBrush> makeBrush(const LogBrush &brush)
{
    const QColor colour = toQColor(brush.colour);
    switch (brush.style) {
    case BrushSolid: return QBrush(colour, Qt::SolidPattern);
    case BrushNull: return QBrush(Qt::NoBrush);
    case BrushHatched:
        switch (brush.hatch) {
        case HatchHorizontal: return QBrush(colour, Qt::HorPattern);
        case HatchVertical: return QBrush(colour, Qt::VerPattern);
        case HatchForwardDiagonal: return QBrush(colour, Qt::FDiagPattern);
        case HatchBackwardDiagonal: return QBrush(colour, Qt::BDiagPattern);
        case HatchCross: return QBrush(colour, Qt::CrossPattern);
        case HatchDiagonalCross: return QBrush(colour, Qt::DiagCrossPattern);
        // An unknown hatch value cannot be drawn.
        default: return std::nullopt;
        }
    default:
        // Pattern and bitmap brushes hold a handle that means nothing once stored.
        return std::nullopt;
    }
}

namespace {
// Asking the font database costs a font-configuration lookup each time, and every object asks
// at every paint: the answer is kept for the run.
bool hasFamily(const QString &face)
{
    // Missing faces are cached as false too, so each face is looked up once per run.
    static QHash<QString, bool> known;
    const auto it = known.constFind(face);
    if (it != known.constEnd())
        return *it;
    const bool has = QFontDatabase::hasFamily(face);
    known.insert(face, has);
    return has;
}
} // namespace

std::optional<QFont> makeFont(const LogFont &font, double scaleX, double scaleY)
{
    QFont result;
    const QString face = font.face();
    // An empty or unknown face falls back to the default sans-serif family.
    if (!face.isEmpty() && hasFamily(face)) {
        result.setFamily(face);
    } else {
        QFont sans;
        sans.setStyleHint(QFont::SansSerif);
        result.setFamily(sans.defaultFamily());
    }
    // Weight 0 means normal (400); any other value is clamped to 1..1000 before becoming a Qt
    // weight.
    const int weight = font.weight == 0 ? 400 : std::clamp(int(font.weight), 1, 1000);
    result.setWeight(QFont::Weight(weight));
    result.setItalic(font.italic != 0);
    result.setUnderline(font.underline != 0);
    result.setStrikeOut(font.strikeOut != 0);
    result.setKerning(false);

    // A height of 0 leaves Qt's default size.
    if (font.height != 0) {
        const double pixels = std::abs(double(font.height)) * scaleY;
        if (pixels > kMaxFontPixels)
            return std::nullopt;
        double em = std::max(1.0, pixels);
        // For a cell height, the cell is first set as the pixel size and then scaled to an em:
        // asking 20 pixels and measuring a 23-pixel cell gives 20*20/23 = 17.4, set as 17.
        if (font.height > 0) {
            // A positive height is the whole cell, ascent and descent together.
            result.setPixelSize(std::max(1, int(std::lround(em))));
            const double cell = QFontMetricsF(result).height();
            if (cell > 0)
                em = std::max(1.0, em * em / cell);
        }
        result.setPixelSize(std::max(1, int(std::lround(em))));
    }
    if (font.width != 0) {
        const double wanted = std::abs(double(font.width)) * scaleX;
        const double natural = QFontMetricsF(result).averageCharWidth();
        if (natural > 0)
            result.setStretch(std::clamp(int(std::lround(100.0 * wanted / natural)), 1, 4000));
    }
    return result;
}

} // namespace ledrix

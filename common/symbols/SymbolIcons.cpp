// Draws the device icons of the shipped symbol libraries: for each symbol stem, four Windows
// icon files <stem>NO.ico, <stem>AL.ico, <stem>AV.ico and <stem>DE.ico (normal, alarm, fault,
// disabled), plus the "default" set that a new symbol starts from. Each icon is drawn as
// vectors at every size it carries, so it stays sharp at 1x and 2x.
// Usage: varnel_symbol_icons OUTPUT_FOLDER
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct StateStyle {
    const char *suffix;
    QColor fill;
    QColor border;
    QColor ink;
    bool struck;  // disabled: a bar across the symbol
};

const StateStyle kStates[] = {
    {"NO", QColor(0xF4, 0xF6, 0xF8), QColor(0x2E, 0x3A, 0x46), QColor(0x1F, 0x2A, 0x36), false},
    {"AL", QColor(0xD3, 0x2F, 0x2F), QColor(0x7F, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF), false},
    {"AV", QColor(0xF9, 0xC2, 0x3C), QColor(0x8A, 0x61, 0x00), QColor(0x3A, 0x2A, 0x00), false},
    {"DE", QColor(0xB8, 0xBE, 0xC4), QColor(0x5B, 0x61, 0x68), QColor(0x46, 0x4C, 0x52), true},
};

// Glyphs are drawn in a 100 x 100 box; `ink` is the state's ink colour, `fill` its tile colour.
using Glyph = std::function<void(QPainter &, const QColor &ink, const QColor &fill)>;

// The circle shared by the analogue detectors and Info: radius 32 around the centre, so it spans
// 18 to 82.
void detectorHead(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 32, 32);
}

void conventionalBar(QPainter &p, const QColor &ink)
{
    // Conventional devices hang on a zone line: a bar under the glyph.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Sits at y 86 to 94, under the space that the conventional wrapper in symbols frees by
    // shrinking the glyph.
    p.drawRoundedRect(QRectF(22, 86, 56, 8), 3, 3);
}

void smoke(QPainter &p, const QColor &ink)
{
    detectorHead(p, ink);
    p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
    // Three waves, 12 apart, at y 38, 50 and 62, all inside the head circle.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const double y = 38 + 12 * i;
        wave.moveTo(32, y);
        wave.cubicTo(40, y - 8, 46, y + 8, 54, y);
        wave.cubicTo(60, y - 8, 64, y + 6, 68, y);
        p.drawPath(wave);
    }
}

void heat(QPainter &p, const QColor &ink)
{
    detectorHead(p, ink);
    // A thermometer.
    p.setPen(QPen(ink, 6));
    p.setBrush(Qt::NoBrush);
    // The tube's outline runs to y 58; the filled bulb centred at 64 and the bar from 40 to 60
    // overlap it, so tube and bulb read as one shape.
    p.drawRoundedRect(QRectF(44, 26, 12, 32), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(50, 64), 10, 10);
    p.drawRect(QRectF(47, 40, 6, 20));
}

void multi(QPainter &p, const QColor &ink)
{
    detectorHead(p, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Qt angles are in sixteenths of a degree. Starting at 90 degrees (the top) and sweeping 180
    // counter-clockwise fills the left half; the line down the middle separates the halves.
    p.drawPie(QRectF(24, 24, 52, 52), 90 * 16, 180 * 16);
    p.setPen(QPen(ink, 5));
    p.drawLine(QPointF(50, 24), QPointF(50, 76));
}

void callPoint(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(20, 20, 60, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The filled button in the middle of the square.
    p.drawEllipse(QPointF(50, 50), 13, 13);
}

void sounder(QPainter &p, const QColor &ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath horn;
    horn.moveTo(18, 40);
    horn.lineTo(32, 40);
    horn.lineTo(52, 22);
    horn.lineTo(52, 78);
    horn.lineTo(32, 60);
    horn.lineTo(18, 60);
    // The horn body: a rectangle from 18 to 32 that widens into a trapezoid reaching y 22 to 78 at
    // x 52.
    horn.closeSubpath();
    p.drawPath(horn);
    p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Both arcs run from -50 to +50 degrees around three o'clock, so they open to the right as
    // sound waves. The second arc is wider and taller.
    p.drawArc(QRectF(46, 34, 24, 32), -50 * 16, 100 * 16);
    p.drawArc(QRectF(44, 22, 40, 56), -50 * 16, 100 * 16);
}

void module(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(24, 20, 52, 60), 6, 6);
}

void ioModule(QPainter &p, const QColor &ink)
{
    // Draws the shared module outline first, then the two arrows inside it, one pointing right on
    // top and one pointing left below.
    module(p, ink);
    p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(36, 40), QPointF(62, 40));
    p.drawPolyline(QPolygonF({QPointF(54, 33), QPointF(62, 40), QPointF(54, 47)}));
    p.drawLine(QPointF(64, 60), QPointF(38, 60));
    p.drawPolyline(QPolygonF({QPointF(46, 53), QPointF(38, 60), QPointF(46, 67)}));
}

void zoneModule(QPainter &p, const QColor &ink)
{
    module(p, ink);
    // The zone: a line with its detectors.
    p.setPen(QPen(ink, 5));
    p.drawLine(QPointF(32, 62), QPointF(68, 62));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Three dots at y 46, above the zone line at y 62.
    for (const double x : {36.0, 50.0, 64.0})
        p.drawEllipse(QPointF(x, 46), 6, 6);
}

// Needs the fill colour: the display is an ink block with a fill-coloured window, so the window
// matches the tile in every state.
void panel(QPainter &p, const QColor &ink, const QColor &fill)
{
    p.setPen(QPen(ink, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(16, 22, 68, 56), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(28, 34, 44, 14));
    p.setBrush(fill);
    // Leaves a 4-unit ink frame around the window on every side: the block is 44 x 14 at (28, 34),
    // the window 36 x 6 at (32, 38).
    p.drawRect(QRectF(32, 38, 36, 6));
    p.setBrush(ink);
    for (const double x : {32.0, 46.0, 60.0})
        p.drawEllipse(QRectF(x, 56, 9, 9));
}

void door(QPainter &p, const QColor &ink)
{
    p.setPen(QPen(ink, 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(26, 16, 40, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(56, 53), 5, 5);
    // The way through.
    QPainterPath arrow;
    // The arrow starts inside the door frame and ends at x 98, over the tile's border stroke.
    arrow.moveTo(62, 26);
    arrow.lineTo(86, 26);
    arrow.lineTo(86, 18);
    arrow.lineTo(98, 32);
    arrow.lineTo(86, 46);
    arrow.lineTo(86, 38);
    arrow.lineTo(62, 38);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void info(QPainter &p, const QColor &ink)
{
    detectorHead(p, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(50, 33), 6, 6);
    p.drawRoundedRect(QRectF(44, 44, 12, 26), 3, 3);
}

void question(QPainter &p, const QColor &ink)
{
    // A new symbol before its icons are chosen.
    p.setPen(QPen(ink, 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Starts at six o'clock and sweeps 270 degrees counter-clockwise, which leaves the lower-left
    // quarter open and forms the hook of the question mark.
    p.drawArc(QRectF(34, 20, 32, 30), -90 * 16, 270 * 16);
    p.drawLine(QPointF(50, 50), QPointF(50, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(50, 74), 6, 6);
}

// Pairs a file stem with its glyph; main turns each pair into four icon files, one per state.
struct Symbol {
    const char *stem;
    Glyph glyph;
};

std::vector<Symbol> symbols()
{
    // Adapts a two-argument glyph, which ignores the fill colour, to the three-argument Glyph.
    auto plain = [](void (*f)(QPainter &, const QColor &)) {
        return Glyph([f](QPainter &p, const QColor &ink, const QColor &) { f(p, ink); });
    };
    auto conventional = [](void (*f)(QPainter &, const QColor &)) {
        return Glyph([f](QPainter &p, const QColor &ink, const QColor &) {
            // Changes the painter's transform only between save and restore, so the bar below is
            // drawn at full size and in place.
            p.save();
            // Read in reverse, these steps shrink the glyph by 0.86 about the box centre and then
            // move the centre from (50, 50) to (50, 44). The head circle's bottom at y 82 lands at
            // 44 + 32 × 0.86 ≈ 71.5, clear of the bar at 86.
            p.translate(50, 44);
            p.scale(0.86, 0.86);
            p.translate(-50, -50);
            f(p, ink);
            p.restore();
            conventionalBar(p, ink);
        });
    };
    // Fourteen symbols, each written in four states: 56 files. Panel is the only glyph passed as
    // it is, because it is the only one that uses the fill colour.
    return {
        {"Door", plain(door)},
        {"Smoke", plain(smoke)},
        {"Heat", plain(heat)},
        {"Multi", plain(multi)},
        {"CallPoint", plain(callPoint)},
        {"Sounder", plain(sounder)},
        {"IOModule", plain(ioModule)},
        {"ZoneModule", plain(zoneModule)},
        {"Panel", Glyph(panel)},
        {"ConvSmoke", conventional(smoke)},
        {"ConvHeat", conventional(heat)},
        {"ConvCallPoint", conventional(callPoint)},
        {"Info", plain(info)},
        {"default", plain(question)},
    };
}

QImage draw(const Glyph &glyph, const StateStyle &state, int size)
{
    // Starts fully transparent, so everything outside the rounded tile stays see-through in the
    // icon.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on, glyph coordinates 0 to 100 cover the whole image. At size 16 one unit is 0.16
    // pixel.
    p.scale(size / 100.0, size / 100.0);
    // The tile: the state's colour with a border, so the state reads at a glance.
    const double border = qMax(4.0, 100.0 / size);
    p.setPen(QPen(state.border, border));
    p.setBrush(state.fill);
    // Insetting by half the pen width keeps the whole stroke inside the image instead of clipping
    // its outer half.
    p.drawRoundedRect(QRectF(border / 2, border / 2, 100 - border, 100 - border), 14, 14);
    glyph(p, state.ink, state.fill);
    // Drawn after the glyph so the bar crosses over it, in the border colour.
    if (state.struck) {
        p.setPen(QPen(state.border, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 86), QPointF(86, 14));
    }
    p.end();
    return image;
}

// One icon file with every size, each as a 32-bit image with its alpha and an empty mask.
QByteArray iconFile(const std::vector<QImage> &images)
{
    QByteArray out;
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    std::vector<QByteArray> bodies;
    for (const QImage &image : images) {
        QByteArray body;
        const int w = image.width();
        const int h = image.height();
        // Each row of the 1-bit mask is padded to 32 bits. Width 20 gives 4 bytes; width 40 gives
        // 8.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray header(40, '\0');
        qToLittleEndian<quint32>(40, header.data());
        qToLittleEndian<qint32>(w, header.data() + 4);
        // An ICO bitmap header counts the colour rows and the mask rows together, so the height is
        // doubled.
        qToLittleEndian<qint32>(2 * h, header.data() + 8);
        qToLittleEndian<quint16>(1, header.data() + 12);
        qToLittleEndian<quint16>(32, header.data() + 14);
        // Pixel bytes plus mask bytes. For size 16: 16 × 16 × 4 + 4 × 16 = 1088.
        qToLittleEndian<quint32>(quint32(w * h * 4 + maskStride * h), header.data() + 20);
        body.append(header);
        // Bitmap rows are stored bottom row first.
        for (int y = h - 1; y >= 0; --y) {
            // Format_ARGB32 stores each pixel as one QRgb, so a scan line can be read as an array
            // of them.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // Stored in the order blue, green, red, alpha.
                const char px[4] = {char(qBlue(line[x])), char(qGreen(line[x])), char(qRed(line[x])),
                                    char(qAlpha(line[x]))};
                body.append(px, 4);
            }
        }
        // The mask is all zero, so only the alpha channel decides transparency.
        body.append(QByteArray(maskStride * h, '\0'));
        bodies.push_back(body);
    }
    // The ICONDIR: reserved 0, type 1 for icons, and the image count.
    u16(0);
    u16(1);
    u16(quint16(images.size()));
    // Images start after the 6-byte directory and one 16-byte entry per image. With the seven
    // sizes that is 6 + 112 = 118.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The format writes a side of 256 as 0. None of the sizes drawn here reaches 256.
        out.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
        out.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
        // No palette, and a reserved byte.
        out.append(char(0));
        out.append(char(0));
        // One plane and 32 bits per pixel, matching the bitmap headers above.
        u16(1);
        u16(32);
        u32(quint32(bodies[i].size()));
        u32(offset);
        // Each entry's offset is where the previous body ended, so the bodies must be appended in
        // this same order.
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray &b : bodies)
        out.append(b);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 for wrong usage, 1 for a folder or file that cannot be made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // Each icon file carries all seven sizes, drawn separately rather than scaled.
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64};
    for (const Symbol &s : symbols()) {
        for (const StateStyle &state : kStates) {
            std::vector<QImage> images;
            for (const int size : sizes)
                images.push_back(draw(s.glyph, state, size));
            const QString name = folder + QLatin1Char('/') + QLatin1String(s.stem) + QLatin1String(state.suffix) +
                                 QStringLiteral(".ico");
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves no half-written icon.
            QSaveFile f(name);
            // Stops at the first failure. Icons written before it remain in the folder.
            if (!f.open(QIODevice::WriteOnly) || f.write(iconFile(images)) < 0 || !f.commit()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}

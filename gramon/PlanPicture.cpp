/*
 * Turns the bytes of a bitmap file into an RGB32 QImage, or into a null image with the number of
 * an error text. decodePlanPicture checks the signature and the header, works out where the colour
 * table and the rows begin, and proves that every row lies inside the file. Only then does it
 * build the palette and copy the rows bottom-up, one pixel at a time by bit depth. Each failure
 * returns early through noPicture or tooBig, so no pixel is read before every size has been
 * checked.
 */
#include "PlanPicture.h"

#include "Dib.h"
#include "GramonTexts.h"


namespace gramon {

namespace {

PlanPictureRead noPicture() { return {QImage(), kStrNoBitmap}; }
PlanPictureRead tooBig() { return {QImage(), kStrDrawingTooBig}; }

// Rows are padded to whole 32-bit words. For example, 10 pixels at 4 bits are 40 bits, (40 + 31) /
// 32 gives 2 words, so 8 bytes. The 64-bit arguments keep width times bits from overflowing.
quint64 paddedRow(quint64 width, quint64 bits)
{
    return (width * bits + 31) / 32 * 4;
}

} // namespace

PlanPictureRead decodePlanPicture(QByteArrayView file)
{
    if (file.size() < varnel::kBitmapFileHeaderSize || file[0] != 'B' || file[1] != 'M')
        return noPicture();
    // The info header follows the fixed-size file header, and every offset read below counts from
    // the start of dib.
    const QByteArrayView dib = file.sliced(varnel::kBitmapFileHeaderSize);
    const varnel::BitmapFields f(dib);
    const auto headerSize = f.u32(0);
    // The readers return a value that may be empty; an empty header size gives no picture.
    if (!headerSize)
        return noPicture();

    quint32 width = 0;
    quint32 height = 0;
    quint16 bits = 0;
    quint32 coloursUsed = 0;
    int entryBytes = 0;
    if (*headerSize == quint32(varnel::kBitmapInfoHeaderSize)) {
        const auto w = f.u32(4), h = f.u32(8), compression = f.u32(16), used = f.u32(32);
        const auto b = f.u16(14);
        // Each field must be readable. A colour count of 0 is still allowed, and it is resolved
        // below.
        if (!w || !h || !b || !compression || !used)
            return noPicture();
        // Only uncompressed rows are drawn; other forms are not plan pictures.
        if (*compression != 0)
            return noPicture();
        width = *w;
        height = *h;
        bits = *b;
        coloursUsed = *used;
        entryBytes = 4;
    } else if (*headerSize == quint32(varnel::kBitmapCoreHeaderSize)) {
        const auto w = f.u16(4), h = f.u16(6), b = f.u16(10);
        if (!w || !h || !b)
            return noPicture();
        width = *w;
        height = *h;
        bits = *b;
        entryBytes = 3;
    } else {
        return noPicture();
    }
    // Read as unsigned, so a negative (top-down) height counts as too big, as does anything
    // beyond the pictures the plan editor makes.
    if (width > 2147483647u || height > 2147483647u || width > quint32(varnel::kMaxPictureSide) ||
        height > quint32(varnel::kMaxPictureSide))
        return tooBig();
    if (width == 0 || height == 0)
        return noPicture();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return noPicture();

    // With no count given, depths of 8 bits or fewer take the full table of 2, 16 or 256 entries,
    // while 16, 24 and 32 bits have none. For example, a 40-byte header with 256 four-byte entries
    // puts the rows at 40 + 1024 = 1064.
    quint64 colours = coloursUsed;
    if (colours == 0)
        colours = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const quint64 rowsStart = quint64(*headerSize) + colours * quint64(entryBytes);
    const quint64 rowBytes = paddedRow(width, bits);
    // The subtraction is reached only when rowsStart fits, so it cannot wrap. Together the two
    // tests prove that the table and the last row end inside dib.
    if (rowsStart > quint64(dib.size()) || rowBytes * height > quint64(dib.size()) - rowsStart)
        return noPicture();

    QList<QRgb> table;
    // Only entries that an index of this depth can reach are read, so a file declaring 300 colours
    // at 8 bits fills 256. Above 8 bits the table stays empty.
    const quint64 usable = qMin<quint64>(colours, bits <= 8 ? (1u << bits) : 0);
    for (quint64 i = 0; i < usable; ++i) {
        const qsizetype at = qsizetype(*headerSize + i * quint64(entryBytes));
        table << qRgb(quint8(dib[at + 2]), quint8(dib[at + 1]), quint8(dib[at]));
    }

    // Both sides were capped below the int limit above, so the casts hold. A null image here gives
    // no picture.
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return noPicture();
    const auto *data = reinterpret_cast<const uchar *>(dib.data()) + rowsStart;
    for (quint32 y = 0; y < height; ++y) {
        const uchar *row = data + quint64(height - 1 - y) * rowBytes;  // bottom row first
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            QRgb colour = qRgb(0, 0, 0);
            if (bits <= 8) {
                // Pixels pack from the high bit. At 4 bits, x = 3 gives bit 12, byte 1 and a shift
                // of 8 - 4 - 4 = 0, which is the low nibble.
                const quint32 bit = x * bits;
                const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                // An index beyond a short table leaves the pixel black.
                if (index < table.size())
                    colour = table[index];
            } else if (bits == 16) {
                // 16-bit pixels are little-endian 5-5-5, and each 5-bit part is scaled to 0-255:
                // 31 gives 255 and 16 gives 131.
                const quint16 v = quint16(row[2 * x] | (row[2 * x + 1] << 8));
                colour = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
            } else {
                // 24- and 32-bit pixels store blue, green, red in that order; a fourth byte is
                // skipped.
                const uchar *p = row + x * (bits / 8);
                colour = qRgb(p[2], p[1], p[0]);
            }
            out[x] = colour;
        }
    }
    return {image, 0};
}

} // namespace gramon

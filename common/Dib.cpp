/*
 * Reads, checks, writes and converts uncompressed bitmaps. CDib keeps the information header with
 * its colour table in header_ and the stored rows in bits_, reading fields through BitmapFields'
 * bounds-checked little-endian accessors. Read checks a file's headers step by step before loading
 * the rows and clears everything on any failure, recording the reason through fail. toImage
 * expands the rows to RGB32, and dibFromImage goes the other way into a 16-bit CDib. readImage
 * wraps QImageReader with size limits and refuses bitmaps whose rows end before the data does.
 */
#include "Dib.h"

#include "WriteAll.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QtEndian>

#include <climits>

namespace varnel {

namespace {
Q_LOGGING_CATEGORY(lcPicture, "varnel.picture", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

// Offsets inside the information header.
enum : int {
    kHeaderSize = 0,
    kWidth = 4,
    kHeight = 8,
    kPlanes = 12,
    kBitCount = 14,
    kCompression = 16,
    kSizeImage = 20,
    kColoursUsed = 32,
    kColoursImportant = 36,
};
constexpr int kMaxColours = 256;
// Reads go in pieces of at most 1 MiB, so a large count claimed by a header grows the buffer only
// as data actually arrives.
constexpr qint64 kReadPiece = 1 << 20;
// The header region (information header, colour table and any gap before the rows) of a file
// read from a device whose length is unknown.
constexpr qint64 kMaxHeaderRegion = 1 << 16;

// Bit counts Read and toImage accept; any other fails.
bool bitCountKnown(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes in a row rounded up to whole 32-bit words. For example, width 3 at 24 bits is 72 bits,
// which rounds to 3 words, or 12 bytes.
quint64 paddedRow(quint64 width, quint64 bits)
{
    const quint64 total = width * bits;
    return (total / 32 + (total % 32 ? 1 : 0)) * 4;
}
} // namespace

std::optional<quint16> BitmapFields::u16(qsizetype offset) const
{
    // With fewer than 2 bytes, size minus 2 is negative, so every offset is refused.
    if (offset < 0 || offset > bytes_.size() - 2)
        return std::nullopt;
    return qFromLittleEndian<quint16>(bytes_.data() + offset);
}

std::optional<quint32> BitmapFields::u32(qsizetype offset) const
{
    if (offset < 0 || offset > bytes_.size() - 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(bytes_.data() + offset);
}

std::optional<qint32> BitmapFields::i32(qsizetype offset) const
{
    if (offset < 0 || offset > bytes_.size() - 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(bytes_.data() + offset);
}

// Loops until count bytes have arrived. An empty piece, whether from end of data or an error,
// returns false and leaves the partial bytes in out. A count of 0 succeeds with out empty.
bool readExactly(QIODevice &device, qint64 count, QByteArray &out)
{
    out.clear();
    if (count < 0)
        return false;
    while (out.size() < count) {
        const QByteArray piece = device.read(qMin(kReadPiece, count - out.size()));
        if (piece.isEmpty())
            return false;
        out.append(piece);
    }
    return true;
}

// Builds a header with a zeroed colour table. header_ is still empty when the colour count is
// computed, so it comes from bitCount alone. Because the stored image size is zero,
// ComputeImageSize works it out: 3 x 2 pixels at 24 bits give 12 * 2 = 24 bytes.
CDib::CDib(QSize size, int bitCount)
{
    ComputeColourCount(bitCount);
    header_ = QByteArray(kBitmapInfoHeaderSize + 4 * colourCount_, '\0');
    setHeaderU32(kHeaderSize, kBitmapInfoHeaderSize);
    setHeaderU32(kWidth, quint32(size.width()));
    setHeaderU32(kHeight, quint32(size.height()));
    qToLittleEndian<quint16>(1, header_.data() + kPlanes);
    qToLittleEndian<quint16>(quint16(bitCount), header_.data() + kBitCount);
    setHeaderU32(kColoursUsed, quint32(colourCount_));
    setHeaderU32(kColoursImportant, quint32(colourCount_));
    ComputeImageSize();
}

void CDib::setHeaderU32(int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, header_.data() + offset);
}

// A nonzero colours-used field wins. It is capped so that 4 * count plus the header size still
// fits in an int.
void CDib::ComputeColourCount(int bitCount)
{
    if (!header_.isEmpty()) {
        const quint32 used = BitmapFields(header_).u32(kColoursUsed).value_or(0);
        if (used != 0) {
            colourCount_ = int(qMin<quint32>(used, quint32(INT_MAX / 4 - kBitmapInfoHeaderSize)));
            return;
        }
    }
    // Palette sizes are 2, 16 and 256 for 1, 4 and 8 bits; other known counts have no table.
    switch (bitCount) {
    case 1: colourCount_ = 2; break;
    case 4: colourCount_ = 16; break;
    case 8: colourCount_ = 256; break;
    case 16:
    case 24:
    case 32: colourCount_ = 0; break;
    default: break;
    }
}

// A nonzero stored size is taken as it stands, and Read then checks it is not below the rows'
// bytes. A zero one is computed from width, bit count and height.
bool CDib::ComputeImageSize()
{
    const BitmapFields f(header_);
    if (f.u32(kHeaderSize).value_or(0) != quint32(kBitmapInfoHeaderSize))
        return fail(QStringLiteral("not a 40-byte information header"));
    const quint32 stored = f.u32(kSizeImage).value_or(0);
    if (stored != 0) {
        imageSize_ = stored;
        return true;
    }
    // Unsigned arithmetic, as the header's fields are read; a size beyond 32 bits fails.
    const quint64 size = paddedRow(f.u32(kWidth).value_or(0), f.u16(kBitCount).value_or(0)) *
                         quint64(f.u32(kHeight).value_or(0));
    if (size > 0xFFFFFFFFull)
        return fail(QStringLiteral("image size beyond 4 GiB"));
    imageSize_ = quint32(size);
    return true;
}

qint32 CDib::width() const { return BitmapFields(header_).i32(kWidth).value_or(0); }
qint32 CDib::height() const { return BitmapFields(header_).i32(kHeight).value_or(0); }
int CDib::bitCount() const { return BitmapFields(header_).u16(kBitCount).value_or(0); }

quint32 CDib::rowBytes() const
{
    return quint32(paddedRow(quint32(width()), quint32(bitCount())));
}

bool CDib::fail(const QString &why) const
{
    error_ = why;
    qCDebug(lcPicture).noquote() << "bitmap:" << why;
    return false;
}

void CDib::Clear()
{
    header_.clear();
    bits_.clear();
    imageSize_ = 0;
    colourCount_ = 0;
}

// Checks come in order: file header, offset, information header, size and bit count, compression,
// colour count, table placement, image size, and only then the rows. Any failure leaves the object
// cleared, with the reason in error_.
bool CDib::Read(QIODevice &file)
{
    Clear();
    error_.clear();
    // Only a random-access device reports how many bytes remain, so only there can sizes be
    // checked against the end.
    const bool lengthKnown = !file.isSequential();
    const qint64 start = file.pos();
    auto remaining = [&]() { return lengthKnown ? file.size() - file.pos() : qint64(-1); };
    auto failClear = [&](const QString &why) {
        Clear();
        return fail(why);
    };

    QByteArray fileHeader;
    if (!readExactly(file, kBitmapFileHeaderSize, fileHeader))
        return failClear(QStringLiteral("short file header"));
    const BitmapFields fh(fileHeader);
    // The first two bytes must match the 'B', 'M' that Write puts there, read as one little-endian
    // 16-bit value.
    if (fh.u16(0) != quint16(0x4D42))
        return failClear(QStringLiteral("not a bitmap file"));
    // The value at offset 10 is where the rows begin. The region before it holds the information
    // header, the colour table and any gap.
    const quint32 offset = fh.u32(10).value_or(0);
    const qint64 region = qint64(offset) - kBitmapFileHeaderSize;
    if (region < kBitmapInfoHeaderSize)
        return failClear(QStringLiteral("image offset %1 inside the headers").arg(offset));
    // On a stream of unknown length the region is capped at kMaxHeaderRegion instead.
    if (lengthKnown ? region > remaining() : region > kMaxHeaderRegion)
        return failClear(QStringLiteral("image offset %1 beyond the end of the file").arg(offset));

    QByteArray head;
    if (!readExactly(file, region, head))
        return failClear(QStringLiteral("short information header"));
    header_ = head;
    if (!ComputeImageSize())
        return failClear(error_);
    const BitmapFields f(header_);
    const qint32 w = f.i32(kWidth).value_or(0);
    const qint32 h = f.i32(kHeight).value_or(0);
    const int bits = f.u16(kBitCount).value_or(0);
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide)
        return failClear(QStringLiteral("size %1 x %2 outside 1 to %3").arg(w).arg(h).arg(kMaxPictureSide));
    if (!bitCountKnown(bits))
        return failClear(QStringLiteral("%1 bits per pixel").arg(bits));
    // Rows are kept as they are stored; compressed rows would be read as garbage.
    if (f.u32(kCompression).value_or(1) != 0)
        return failClear(QStringLiteral("compressed image"));
    const quint32 used = f.u32(kColoursUsed).value_or(0);
    // A palette may list at most 2 to the power of its bits colours, so 16 at 4 bits; deeper
    // pixels allow at most kMaxColours.
    if (used > quint32(bits <= 8 ? (1 << bits) : kMaxColours))
        return failClear(QStringLiteral("%1 colours used at %2 bits").arg(used).arg(bits));
    ComputeColourCount(bits);
    // The colour table must end inside the region read above.
    if (kBitmapInfoHeaderSize + 4 * qint64(colourCount_) > region)
        return failClear(QStringLiteral("colour table beyond the image offset"));
    const quint64 rows = paddedRow(quint64(w), quint64(bits)) * quint64(h);
    if (imageSize_ < rows)
        return failClear(QStringLiteral("image size %1 below the %2 bytes of the rows").arg(imageSize_).arg(rows));
    if (lengthKnown && qint64(imageSize_) > remaining())
        return failClear(QStringLiteral("rows beyond the end of the file"));
    // The rows are exactly this long, and a stream gives no end to read extra bytes up to.
    if (!lengthKnown && imageSize_ > rows)
        imageSize_ = quint32(rows); // no trailing bytes from a stream of unknown length

    QByteArray image;
    if (!readExactly(file, imageSize_, image))
        return failClear(QStringLiteral("short image: %1 of %2 bytes").arg(file.pos() - start).arg(imageSize_));
    bits_ = image;
    // Drops any gap after the colour table, so the header Write emits is followed straight by the
    // rows it points to.
    header_.truncate(kBitmapInfoHeaderSize + 4 * colourCount_);
    return true;
}

bool CDib::Write(QIODevice &file) const
{
    error_.clear();
    // Writes the file header, the information header with its table, and imageSize_ bytes of rows.
    // The image offset is set to the headers plus the table, which matches what follows.
    if (header_.size() < kBitmapInfoHeaderSize + 4 * colourCount_)
        return fail(QStringLiteral("no header"));
    if (quint64(bits_.size()) < imageSize_)
        return fail(QStringLiteral("no image bytes"));
    QByteArray fileHeader(kBitmapFileHeaderSize, '\0');
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    qToLittleEndian<quint32>(quint32(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * colourCount_),
                             fileHeader.data() + 10);
    const qint64 headerBytes = kBitmapInfoHeaderSize + 4 * colourCount_;
    if (!writeAll(file, fileHeader) || !writeAll(file, header_.constData(), headerBytes) ||
        !writeAll(file, bits_.constData(), qint64(imageSize_)))
        return fail(QStringLiteral("write failed: %1").arg(file.errorString()));
    // A file buffers what it is given: a full disc shows only when the buffer goes out.
    if (auto *f = qobject_cast<QFileDevice *>(&file); f && !f->flush())
        return fail(QStringLiteral("write failed: %1").arg(file.errorString()));
    return true;
}

// Entries are stored blue, green, red and a spare byte. The count is bounded by both colourCount_
// and the bytes the header actually holds.
QList<QRgb> CDib::colourTable() const
{
    QList<QRgb> out;
    const auto *p = reinterpret_cast<const uchar *>(header_.constData()) + kBitmapInfoHeaderSize;
    const int n = int(qMin<qint64>(colourCount_, (header_.size() - kBitmapInfoHeaderSize) / 4));
    for (int i = 0; i < n; ++i)
        out << qRgb(p[4 * i + 2], p[4 * i + 1], p[4 * i]);
    return out;
}

// Writes at most colourCount_ entries that fit in header_; extra colours are ignored, and the
// spare byte is set to zero.
void CDib::setColourTable(const QList<QRgb> &colours)
{
    const int n = int(qMin<qint64>(qMin<qint64>(colours.size(), colourCount_),
                                   (header_.size() - kBitmapInfoHeaderSize) / 4));
    for (int i = 0; i < n; ++i) {
        char *q = header_.data() + kBitmapInfoHeaderSize + 4 * i;
        q[0] = char(qBlue(colours[i]));
        q[1] = char(qGreen(colours[i]));
        q[2] = char(qRed(colours[i]));
        q[3] = 0;
    }
}

bool CDib::setBits(const QByteArray &bits)
{
    // The new rows must be exactly imageSize_ bytes long.
    if (isNull() || quint64(bits.size()) != imageSize_)
        return false;
    bits_ = bits;
    return true;
}

QImage CDib::toImage() const
{
    const qint32 w = width();
    const qint32 h = height();
    const int bits = bitCount();
    if (isNull() || w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || !bitCountKnown(bits))
        return QImage();
    // The rows must cover the full height at the padded stride; otherwise the result is a null
    // image.
    const quint32 stride = rowBytes();
    if (quint64(bits_.size()) < quint64(stride) * quint64(h))
        return QImage();
    const QList<QRgb> table = colourTable();
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so y = 0 reads the last stored row.
        const auto *row = reinterpret_cast<const uchar *>(bits_.constData()) + quint64(h - 1 - y) * stride;
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bits;
                // Pixels are packed from the high bits. At 4 bits, x = 0 shifts by 4 (the high
                // nibble) and x = 1 by 0.
                const int shift = 8 - bits * (1 + x % perByte);
                const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
                // An index past the colour table draws black.
                dst[x] = index < table.size() ? table[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const quint16 v = qFromLittleEndian<quint16>(row + 2 * x);
                // Spreads 5 bits over 8 by repeating the top bits: 31 becomes 248 | 7 = 255, and 0
                // stays 0.
                auto widen = [](int five) { return (five << 3) | (five >> 2); };
                dst[x] = qRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
                break;
            }
            case 24:
                dst[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 32:
                dst[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                break;
            }
        }
    }
    return out;
}

namespace {
// Limits each side to kMaxPictureSide and the RGB32 size, at 4 bytes per pixel, to
// kMaxImageMegabytes.
bool acceptableImageSize(QSize size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxPictureSide
           && size.height() <= kMaxPictureSide
           && qint64(size.width()) * size.height() * 4 <= qint64(kMaxImageMegabytes) * 1024 * 1024;
}

// A bitmap whose uncompressed rows end before the data does: Qt's reader would fill the
// missing rows in and call the picture read.
bool bitmapCutShort(QIODevice &device)
{
    // A stream's length is unknown, so the check is left to the reader.
    if (device.isSequential())
        return false;
    // peek leaves the device's position for the reader that follows.
    const QByteArray head = device.peek(kBitmapFileHeaderSize + kBitmapInfoHeaderSize);
    if (!head.startsWith("BM"))
        return false;
    const BitmapFields f(head);
    // These offsets are the information header's, shifted past the file header: 30, 18, 22 and 28
    // are kCompression, kWidth, kHeight and kBitCount plus 14.
    const std::optional<quint32> compression = f.u32(30);
    // A bitmap too short to hold its compression field counts as cut short.
    if (!compression)
        return true;
    if (*compression != 0 && *compression != 3 && *compression != 6)
        return false;   // run-length rows: their length shows only in decoding
    // The sign of width and height is dropped, so rows stored top-down are sized the same way.
    const quint64 rows = paddedRow(quint64(qAbs(qint64(f.i32(18).value_or(0)))), f.u16(28).value_or(0))
                         * quint64(qAbs(qint64(f.i32(22).value_or(0))));
    // Cut short when the rows' start plus their length passes the bytes left on the device.
    return quint64(f.u32(10).value_or(0)) + rows > quint64(device.size() - device.pos());
}
} // namespace

QSize peekImageSize(QIODevice &device, const QByteArray &format)
{
    QImageReader reader(&device, format);
    const QSize size = reader.size();
    // A size that is unknown or outside the limits gives QSize().
    return acceptableImageSize(size) ? size : QSize();
}

QImage readImage(QIODevice &device, const QByteArray &format)
{
    if (bitmapCutShort(device)) {
        qCDebug(lcPicture) << "bitmap cut short";
        return QImage();
    }
    QImageReader reader(&device, format);
    // Orientation data in the file does not rotate or flip the result.
    reader.setAutoTransform(false);
    // A format that tells no size before decoding is bounded by the reader's allocation limit
    // and checked afterwards.
    const QSize size = reader.size();
    if (size.isValid() && !acceptableImageSize(size)) {
        qCDebug(lcPicture) << "picture of" << size << "refused";
        return QImage();
    }
    QImage image;
    // The decoded size is checked again, since not every format reports its size beforehand.
    if (!reader.read(&image) || !acceptableImageSize(image.size())) {
        qCDebug(lcPicture) << "picture not read:" << reader.errorString();
        return QImage();
    }
    return image;
}

QImage readImage(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // A buffer that fails to open gives a null image.
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return readImage(buffer, format);
}

CDib dibFromImage(const QImage &image)
{
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return CDib();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Always 16 bits: five per channel, blue lowest and red in bits 10 to 14. White becomes 31 |
    // 31 << 5 | 31 << 10 = 32767, and toImage widens each 31 back to 255.
    CDib dib(rgb.size(), 16);
    const quint32 stride = dib.rowBytes();
    QByteArray bits(qsizetype(dib.imageSize()), '\0');
    const int h = rgb.height();
    for (int y = 0; y < h; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // The image's top line goes into the last stored row, as toImage expects.
        uchar *row = reinterpret_cast<uchar *>(bits.data()) + quint64(h - 1 - y) * stride;
        for (int x = 0; x < rgb.width(); ++x) {
            const quint16 v = quint16((qBlue(src[x]) >> 3) | ((qGreen(src[x]) >> 3) << 5) | ((qRed(src[x]) >> 3) << 10));
            qToLittleEndian<quint16>(v, row + 2 * x);
        }
    }
    dib.setBits(bits);
    return dib;
}

// Replaces the text after the last dot with "prd". For example, "plan.dat" becomes "plan.prd",
// "x.tar.gz" becomes "x.tar.prd" and "plan" becomes "plan.prd".
QString planPicturePath(const QString &planFile)
{
    const QFileInfo info(planFile);
    const QString suffix = info.suffix();
    QString base = planFile;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + QStringLiteral(".prd");
}

} // namespace varnel

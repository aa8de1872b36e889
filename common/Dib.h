#pragma once
// CDib: the plan editor's device-independent bitmap, and the plan picture file (.prd) through
// which the monitor shows a plan. A CDib is an information header with its colour table and the
// image bytes, written as a Windows bitmap file:
//   file header (14 bytes): "BM", file size 0, reserved 0, image offset 54 + 4 x colours
//   information header (40 bytes), colour table (4 bytes a colour), rows bottom row first, each
//   padded to 4 bytes; 16-bit pixels with blue in bits 0-4, green 5-9 and red 10-14.
// Read and Write report failure to the caller, which shows "Read error" or string 129 "Error
// writing to disc."; this class shows nothing.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>

#include <optional>

class QImage;
class QIODevice;

namespace varnel {

// The largest picture width and height: the plan editor's largest editable area, and the
// limit of every reader of plan pictures.
inline constexpr int kMaxPictureSide = 8192;

inline constexpr int kBitmapFileHeaderSize = 14;
inline constexpr int kBitmapInfoHeaderSize = 40;
inline constexpr int kBitmapCoreHeaderSize = 12;

// Little-endian fields of a bitmap read with their bounds checked: nullopt past the end.
class BitmapFields {
public:
    explicit BitmapFields(QByteArrayView bytes) : bytes_(bytes) {}
    std::optional<quint16> u16(qsizetype offset) const;
    std::optional<quint32> u32(qsizetype offset) const;
    std::optional<qint32> i32(qsizetype offset) const;

private:
    QByteArrayView bytes_;
};

// Reads exactly `count` bytes, in pieces, so a short file never makes a large allocation first.
// False on a short read.
bool readExactly(QIODevice &device, qint64 count, QByteArray &out);

class CDib {
public:
    // No header and no image bytes.
    CDib() = default;
    // An information header for a picture of `size` at `bitCount` bits per pixel, with a
    // zeroed colour table (colours used = colours important = the colour count) and no image
    // bytes yet.
    CDib(QSize size, int bitCount);

    // The colour count: the header's colours-used field when a header exists and it is not 0,
    // else 2, 16 and 256 for 1, 4 and 8 bits, 0 for 16, 24 and 32; other bit counts leave it.
    void ComputeColourCount(int bitCount);
    // The image size: the header's image-size field, or rows padded to 4 bytes x height when it
    // is 0. False when the header is not a 40-byte information header.
    bool ComputeImageSize();
    // Reads a bitmap file from the device's position. False for a damaged or unsupported file,
    // or a short read; the object is then cleared. Every size is checked against the data
    // before anything is allocated; width and height must be 1 to kMaxPictureSide.
    bool Read(QIODevice &file);
    // Writes the file; false when a write fails or there are no image bytes.
    bool Write(QIODevice &file) const;
    void Clear();

    bool isNull() const { return header_.isEmpty(); }
    qint32 width() const;
    qint32 height() const;
    int bitCount() const;
    int colourCount() const { return colourCount_; }
    quint32 imageSize() const { return imageSize_; }
    // Bytes of one row, padded to 4.
    quint32 rowBytes() const;
    const QByteArray &header() const { return header_; }

    // The colour table (the counterpart of the palette), as opaque colours.
    QList<QRgb> colourTable() const;
    // Sets the first min(colours, colourCount) entries.
    void setColourTable(const QList<QRgb> &colours);

    const QByteArray &bits() const { return bits_; }
    // The image bytes; false unless exactly imageSize() bytes.
    bool setBits(const QByteArray &bits);

    // The picture, RGB32; null when there are no image bytes. Colour indexes beyond the table
    // give black.
    QImage toImage() const;

    // Why the last Read, Write or ComputeImageSize failed, for diagnostics.
    const QString &errorString() const { return error_; }

private:
    bool fail(const QString &why) const;
    void setHeaderU32(int offset, quint32 value);

    QByteArray header_;  // information header and colour table
    QByteArray bits_;
    quint32 imageSize_ = 0;
    int colourCount_ = 0;
    mutable QString error_;
};

// The most memory a picture from outside (a file, the clipboard, a drop) may take decoded.
inline constexpr int kMaxImageMegabytes = 128;

// Reads a picture from outside: its size is checked before anything is decoded (each side 1 to
// kMaxPictureSide, at most kMaxImageMegabytes at 32 bits a pixel), and the reader's own
// allocation limit applies. `format` empty: found from the content. Null on any failure.
QImage readImage(QIODevice &device, const QByteArray &format = {});
QImage readImage(const QByteArray &bytes, const QByteArray &format = {});
// The size a picture would have, read from its header only; invalid when it would be refused.
QSize peekImageSize(QIODevice &device, const QByteArray &format = {});

// A 16-bit CDib of the picture, the plan picture's form. Null when the image is null or wider
// or taller than kMaxPictureSide.
CDib dibFromImage(const QImage &image);

// The picture file of a plan file: the same path with its extension replaced by ".prd".
QString planPicturePath(const QString &planFile);

} // namespace varnel

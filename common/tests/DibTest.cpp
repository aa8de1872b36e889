/*
 * Tests CDib, the bitmap reader and writer: the exact bytes of a 16-bit file, row sizes and colour
 * tables, a round trip through a real file, rejection of damaged files, and write failures.
 * written and readBack run Write and Read on in-memory buffers, so most tests need no disc.
 */
#include "Dib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace varnel;

namespace {

// The EXPECT marks the test failed on a write error but still returns whatever was written, so the
// caller's comparison also runs.
QByteArray written(const CDib &dib)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(dib.Write(b));
    return b.data();
}

bool readBack(CDib &dib, const QByteArray &bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return dib.Read(b);
}

// A 2 x 2 picture: red, green on the top row; blue, white below.
QImage twoByTwo()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

void put32(QByteArray &b, int offset, quint32 v) { qToLittleEndian<quint32>(v, b.data() + offset); }
void put16(QByteArray &b, int offset, quint16 v) { qToLittleEndian<quint16>(v, b.data() + offset); }

} // namespace

TEST(CDib, GoldenSixteenBitPicture)
{
    // A 14-byte file header with data offset 0x36 = 54, then a 40-byte information header: 2 x 2,
    // one plane, 16 bits, no compression. Each 16-bit pixel is 5-5-5: blue 0x001F, white 0x7FFF,
    // red 0x7C00, green 0x03E0. Each row is 4 bytes and needs no padding.
    const QByteArray golden = QByteArray::fromHex(
        "424d" "00000000" "0000" "0000" "36000000"
        "28000000" "02000000" "02000000" "0100" "1000" "00000000" "00000000" "00000000" "00000000"
        "00000000" "00000000"
        "1f00" "ff7f"    // bottom row first: blue, white
        "007c" "e003");  // then red, green
    const CDib dib = dibFromImage(twoByTwo());
    EXPECT_EQ(written(dib), golden);

    CDib back;
    ASSERT_TRUE(readBack(back, golden));
    EXPECT_EQ(back.width(), 2);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.bitCount(), 16);
    // Channels of exactly 0 or 255 survive the 5-bit form unchanged, so this comparison can be
    // exact.
    EXPECT_EQ(back.toImage(), twoByTwo());
}

TEST(CDib, SizesOffsetsAndColourTables)
{
    // Width 3 at 16 bits: 6 bytes of pixels and 2 of padding a row.
    const CDib narrow(QSize(3, 5), 16);
    // Three pixels at 2 bytes is 6 bytes, padded to a multiple of 4: 8. Five rows give 40.
    EXPECT_EQ(narrow.rowBytes(), 8u);
    EXPECT_EQ(narrow.imageSize(), 40u);
    EXPECT_EQ(narrow.colourCount(), 0);

    // An 8-bit picture carries 256 colours: a 1024-byte table and the rows at 1078.
    CDib indexed(QSize(4, 2), 8);
    ASSERT_EQ(indexed.colourCount(), 256);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, 255 - i, i / 2);
    indexed.setColourTable(table);
    ASSERT_TRUE(indexed.setBits(QByteArray::fromHex("00017f80" "fffe0102")));
    const QByteArray file = written(indexed);
    // 14 + 40 + 256 × 4 = 1078.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 10), 1078u);
    EXPECT_EQ(file.size(), 1078 + 8);
    CDib back;
    ASSERT_TRUE(readBack(back, file));
    EXPECT_EQ(back.colourTable(), table);
    // The first stored row is the bottom row, y = 1, so pixel (1, 1) is its second index, 1. The
    // next stored row is y = 0, and pixel (0, 0) is index 0xFF = 255.
    EXPECT_EQ(back.toImage().pixel(1, 1), table[1]);   // bottom row first
    EXPECT_EQ(back.toImage().pixel(0, 0), table[255]);

    // Colours used 16 at 8 bits: 16 entries, the rows right after them.
    QByteArray sixteen(14 + 40 + 64 + 8, '\0');
    sixteen[0] = 'B';
    sixteen[1] = 'M';
    put32(sixteen, 10, 14 + 40 + 64);
    put32(sixteen, 14, 40);
    put32(sixteen, 18, 2);
    put32(sixteen, 22, 2);
    put16(sixteen, 26, 1);
    put16(sixteen, 28, 8);
    put32(sixteen, 46, 16);
    CDib few;
    ASSERT_TRUE(readBack(few, sixteen)) << few.errorString().toStdString();
    EXPECT_EQ(few.colourCount(), 16);
    EXPECT_EQ(few.colourTable().size(), 16);
    EXPECT_EQ(few.imageSize(), 8u);
    // Writing keeps the 16-entry table and does not widen it to 256.
    EXPECT_EQ(written(few).size(), 14 + 40 + 64 + 8);
}

TEST(CDib, WriteThenReadGivesThePictureBack)
{
    // Width 37 at 2 bytes a pixel is 74 bytes, padded to 76, so row padding is exercised on both
    // write and read.
    QImage image(37, 11, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 23 % 256, (x * y) % 256));
    const CDib dib = dibFromImage(image);
    QFile file(QDir::temp().filePath("varnel-dib-test.prd"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_TRUE(dib.Write(file));
    // Read starts where the device stands, so the file is rewound after writing.
    ASSERT_TRUE(file.seek(0));
    CDib back;
    ASSERT_TRUE(back.Read(file));
    file.close();
    file.remove();
    EXPECT_EQ(back.bits(), dib.bits());
    EXPECT_EQ(back.header(), dib.header());
    // Five bits a channel: every pixel within the lost low bits.
    const QImage shown = back.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = shown.pixel(x, y);
            // Dropping the 3 low bits of each channel loses at most 7, so three channels differ by
            // at most 21 in total.
            EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 21)
                << x << "," << y;
        }
    // One pixel over the side limit gives a null CDib and not a picture.
    EXPECT_TRUE(dibFromImage(QImage(kMaxPictureSide + 1, 1, QImage::Format_RGB32)).isNull());
}

TEST(CDib, DamagedFilesFailWithoutACrash)
{
    const QByteArray good = written(dibFromImage(twoByTwo()));
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
    };
    // Each case changes one thing in the valid 2 x 2 file: its length, or one header field at its
    // offset (10 data offset, 14 header size, 18 width, 22 height, 28 bit count, 30 compression,
    // 34 image size, 46 colours used).
    const Case cases[] = {
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"short file header", [](QByteArray &b) { b.truncate(10); }},
        {"short information header", [](QByteArray &b) { b.truncate(30); }},
        {"not a bitmap", [](QByteArray &b) { b[0] = 'P'; }},
        {"older 12-byte header", [](QByteArray &b) { put32(b, 14, 12); }},
        {"offset beyond the end", [](QByteArray &b) { put32(b, 10, 0x7FFFFFF0); }},
        {"offset inside the headers", [](QByteArray &b) { put32(b, 10, 20); }},
        {"truncated rows", [](QByteArray &b) { b.chop(3); }},
        {"huge width", [](QByteArray &b) { put32(b, 18, 100000); }},
        {"huge height", [](QByteArray &b) { put32(b, 22, 0x7FFFFFFF); }},
        {"just above the cap", [](QByteArray &b) { put32(b, 18, kMaxPictureSide + 1); }},
        {"zero height", [](QByteArray &b) { put32(b, 22, 0); }},
        {"negative height", [](QByteArray &b) { put32(b, 22, quint32(-2)); }},
        {"unknown bit count", [](QByteArray &b) { put16(b, 28, 7); }},
        {"compressed", [](QByteArray &b) { put32(b, 30, 1); }},
        {"image size below the rows", [](QByteArray &b) { put32(b, 34, 4); }},
        {"image size beyond the end", [](QByteArray &b) { put32(b, 34, 0xFFFFFFF0); }},
        {"colour table beyond the offset", [](QByteArray &b) { put16(b, 28, 8); put32(b, 46, 200); }},
        {"more colours than the bits allow", [](QByteArray &b) { put16(b, 28, 8); put32(b, 46, 300); }},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        CDib dib;
        // Every failure must leave the object empty, with no bits, and with a message explaining
        // why.
        EXPECT_FALSE(readBack(dib, bytes)) << c.what;
        EXPECT_TRUE(dib.isNull()) << c.what;
        EXPECT_TRUE(dib.bits().isEmpty()) << c.what;
        EXPECT_FALSE(dib.errorString().isEmpty()) << c.what;
    }
}

TEST(CDib, WriteFailuresReachTheCaller)
{
    // Neither a default CDib nor one with a size but no bits has anything to write, so both must
    // fail.
    EXPECT_FALSE(CDib().Write(*std::make_unique<QBuffer>())); // nothing to write
    const CDib noBits(QSize(2, 2), 16);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    EXPECT_FALSE(noBits.Write(sink));

    const CDib dib = dibFromImage(twoByTwo());
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(dib.Write(readOnly));
    QFile full("/dev/full");
    // /dev/full fails every write with a full-device error. Where it cannot be opened, this check
    // is skipped.
    if (full.open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(dib.Write(full)); // a full disc
    }
}

// The plan picture reader: both header forms, the bit depths the plan editor and other painters
// write, and files that are damaged, not pictures or too big.
#include "GramonTexts.h"
#include "PlanPicture.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace gramon;

namespace {

// Builds small BMP files in memory and checks three things: that decodePlanPicture reads them back
// to the expected pixels, that it refuses broken or oversized files with the matching text id, and
// that planPicturePath puts in the .prd extension. bitmap() lays out the 14-byte file header, a
// 40-byte or 12-byte info header, an optional colour table and padded rows. The refusal cases
// start from its output and then cut or overwrite bytes at fixed offsets, so those offsets depend
// on the layout it writes.
void put16(QByteArray &b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
void put32(QByteArray &b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }

// The defaults describe a 3×2, 24-bit picture with the 40-byte header. The case tables fill these
// fields by position, in this order.
struct Picture {
    int headerSize = 40;
    quint32 width = 3;
    quint32 height = 2;
    quint16 bits = 24;
    quint32 sizeField = 0;  // the file header's size, never used by the reader
    quint32 coloursUsed = 0;
};

// A picture whose pixel (x, y) is red x*60, green y*100, blue 7, or for 8 bits index x + 3*y
// into a table of the same colours.
QByteArray bitmap(const Picture &p)
{
    // With this layout the info header size lands at byte 14, the width at 18, the height at 22
    // and, for the 40-byte form, colours used at 46. RefusesDamagedAndHugeFiles patches exactly
    // those bytes.
    QByteArray b("BM");
    put32(b, p.sizeField);
    put32(b, 0);
    put32(b, 0xDEAD);  // the offset field is not used either
    put32(b, quint32(p.headerSize));
    // Only 8-bit pictures get a colour table. Colours used sets its length, and zero means all 256
    // entries: {40,3,2,8,0,6} writes 6 entries and {40,3,2,8,0,0} writes 256.
    const int colours = p.bits == 8 ? (p.coloursUsed ? int(p.coloursUsed) : 256) : 0;
    if (p.headerSize == 40) {
        put32(b, p.width);
        put32(b, p.height);
        put16(b, 1);
        put16(b, p.bits);
        for (int i = 0; i < 4; ++i)
            put32(b, 0);
        put32(b, p.coloursUsed);
        put32(b, 0);
    } else {
        // The 12-byte core header stores width and height as 16 bits each and has no colours-used
        // field.
        put16(b, quint16(p.width));
        put16(b, quint16(p.height));
        put16(b, 1);
        put16(b, p.bits);
    }
    for (int i = 0; i < colours; ++i) {
        // Entries are stored blue, green, red. Entry i holds red (i % 3)*60 and green (i / 3)*100,
        // so pixel (2, 1) with index 5 maps to red 120 and green 100. The 40-byte form adds a
        // fourth zero byte to each entry.
        b.append(char(7)).append(char((i / 3) * 100)).append(char((i % 3) * 60));
        if (p.headerSize == 40)
            b.append('\0');
    }
    // Each row is padded to a multiple of four bytes. Three pixels at 24 bits make 9 bytes, and
    // (72 + 31) / 32 * 4 = 12; at 8 bits, 3 bytes become 4.
    const quint32 rowBytes = (p.width * p.bits + 31) / 32 * 4;
    for (quint32 y = p.height; y-- > 0;) {
        QByteArray row;
        for (quint32 x = 0; x < p.width; ++x) {
            // At 16 bits each channel is scaled to 0..31 and packed with blue in the low bits,
            // green from bit 5 and red from bit 10, so blue 7 is stored as 7*31/255 = 0.
            if (p.bits == 8)
                row.append(char(x + 3 * y));
            else if (p.bits == 24)
                row.append(char(7)).append(char(y * 100)).append(char(x * 60));
            else if (p.bits == 16)
                put16(row, quint16((7 * 31 / 255) | ((y * 100 * 31 / 255) << 5) | ((x * 60 * 31 / 255) << 10)));
        }
        row.append(QByteArray(int(rowBytes) - row.size(), '\0'));
        b.append(row);
    }
    return b;
}

} // namespace

TEST(PlanPicture, ReadsEachFormAtItsOwnSize)
{
    struct Case { const char *name; Picture p; };
    const Case cases[] = {
        {"8-bit with colour table", {40, 3, 2, 8, 0, 0}},
        {"8-bit, colours used", {40, 3, 2, 8, 0, 6}},
        {"16-bit", {40, 3, 2, 16, 0, 0}},
        {"24-bit", {40, 3, 2, 24, 0, 0}},
        {"12-byte core header", {12, 3, 2, 24, 0, 0}},
        {"12-byte core header, 8-bit", {12, 3, 2, 8, 0, 0}},
        {"wrong size field", {40, 3, 2, 24, 5, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanPictureRead read = decodePlanPicture(bitmap(c.p));
        ASSERT_EQ(read.errorText, 0);
        ASSERT_EQ(read.image.size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const QColor got = read.image.pixelColor(x, y);
                // 16 bits keep 5 bits a channel.
                const int slack = c.p.bits == 16 ? 9 : 0;
                // The slack of 9 for 16 bits absorbs that scaling, including blue 7 being stored
                // as 0.
                EXPECT_NEAR(got.red(), x * 60, slack) << x << "," << y;
                EXPECT_NEAR(got.green(), y * 100, slack) << x << "," << y;
                EXPECT_NEAR(got.blue(), 7, slack) << x << "," << y;
            }
        }
    }
}

TEST(PlanPicture, RefusesDamagedAndHugeFiles)
{
    QByteArray notBm = bitmap({});
    notBm[0] = 'X';
    const QByteArray whole = bitmap({});
    QByteArray badHeader = whole;
    // Byte 14 is the low byte of the info header size, so this declares a 20-byte header.
    badHeader[14] = 20;
    QByteArray wide = bitmap({});
    qToLittleEndian<quint32>(0x80000000u, wide.data() + 18);
    QByteArray manyColours = bitmap({40, 3, 2, 8, 0, 0});
    // Byte 46 is colours used; a table this long cannot fit in the file.
    qToLittleEndian<quint32>(0x40000000u, manyColours.data() + 46);
    QByteArray top = bitmap({});
    qToLittleEndian<qint32>(-2, top.data() + 22);  // a top-down picture: unsigned, too big

    struct Case { const char *name; QByteArray file; int error; };
    // An 8-bit table of 256 entries needs 54 + 1024 bytes, so cutting at 300 ends inside it, and
    // cutting at 30 ends inside the info header.
    const Case cases[] = {
        {"not BM", notBm, kStrNoBitmap},
        {"empty", QByteArray(), kStrNoBitmap},
        {"file header only", whole.left(14), kStrNoBitmap},
        {"truncated header", whole.left(30), kStrNoBitmap},
        {"truncated rows", whole.left(whole.size() - 1), kStrNoBitmap},
        {"truncated colour table", bitmap({40, 3, 2, 8, 0, 0}).left(300), kStrNoBitmap},
        {"unknown header size", badHeader, kStrNoBitmap},
        {"zero width", bitmap({40, 0, 2, 24, 0, 0}), kStrNoBitmap},
        {"beyond 2147483647", wide, kStrDrawingTooBig},
        {"negative height", top, kStrDrawingTooBig},
        {"above the picture cap", bitmap({40, 8193, 1, 24, 0, 0}), kStrDrawingTooBig},
        {"colours used beyond the file", manyColours, kStrNoBitmap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanPictureRead read = decodePlanPicture(c.file);
        EXPECT_EQ(read.errorText, c.error);
        // Every refusal also leaves the image null rather than partly filled.
        EXPECT_TRUE(read.image.isNull());
    }
}

TEST(PlanPicture, PicturePathReplacesTheExtension)
{
    EXPECT_EQ(planPicturePath(QStringLiteral("/p/Office/XX3.prt")), QStringLiteral("/p/Office/XX3.prd"));
    // A dot in a folder name is not taken as an extension, so the suffix is simply appended.
    EXPECT_EQ(planPicturePath(QStringLiteral("/p/a.b/XX3")), QStringLiteral("/p/a.b/XX3.prd"));
}

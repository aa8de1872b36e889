/*
 * Checks the H8 upgrader (Flash_H8) byte for byte against a simulated boot loader. Each test fills
 * a BootFixture or PtyFixture with a kernel file and an image, may inject one faulty reply into
 * the loader, and calls TransferFirmware. It then compares the bytes sent, the frames the loader
 * logged, its flash contents, the recorded messages and the progress bars. expectedWire rebuilds a
 * whole transfer from the frame rules alone, so the sent stream is judged apart from the
 * upgrader's own code. The Replies suite runs one injected fault per case; files and faults are
 * set up before TransferFirmware, and results are read right after it returns.
 */
#include "BootFixture.h"
#include "EventWait.h"
#include "HostError.h"
#include "PtyLink.h"
#include "SerialLink.h"
#include "Textos.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

using namespace flashor;
using namespace flashor::test;
using varnel::sim::BootFault;
using varnel::sim::BootFrameKind;

namespace {

// The line as the loader should see a whole transfer, built from the frame rules alone.
QByteArray expectedWire(const QByteArray &kernel, const QByteArray &image, bool bootSector)
{
    // Wake byte 01, then query byte 02. Only what the host sends is in this stream, not the
    // loader's replies.
    QByteArray w = bytes({0x01, 0x02});
    // Kernel header: the length as high byte then low byte, then their sum cut to one byte. For
    // 0x1234 bytes this gives 12 34 46. For 0xFFFF it gives FF FF FE, because 0x1FE keeps only FE.
    // A length above 0xFFFF cannot be framed.
    const int hi = int(kernel.size() >> 8), lo = int(kernel.size() & 0xFF);
    w += bytes({hi, lo, (hi + lo) & 0xFF}) + kernel + char(sum(kernel));
    // One erase frame 03 s s per sector. That is sectors 1 to 11 (11 frames), or 0 to 11 (12
    // frames) when the boot sector is included.
    for (int s = bootSector ? 0 : 1; s <= 11; ++s)
        w += bytes({0x03, s, s});
    // One header and one 128-byte block per step, starting at 0x8000 to skip the boot sector, or
    // at 0 with it. A header is 04, a four-byte big-endian address whose top byte is 0, and the
    // sum of those four bytes. 0x8000 gives 04 00 00 80 00 80; 0x8080 gives 04 00 00 80 80 00,
    // because 0x80 + 0x80 wraps to 00.
    for (qint64 a = bootSector ? 0 : 0x8000; a < image.size(); a += 128) {
        const QByteArray address = bytes({0, int(a >> 16) & 0xFF, int(a >> 8) & 0xFF, int(a & 0xFF)});
        w += char(0x04) + address + char(sum(address));
        QByteArray block = image.mid(a, 128);
        // A short last block is filled with 0xFF up to 128 bytes before its sum is taken. A full
        // block gets no padding, since 128 - 128 is 0.
        block += QByteArray(128 - block.size(), char(0xFF));
        w += block + char(sum(block));
    }
    return w;
}

// Picks from the loader's log the raw bytes of every frame of one kind, in the order they were
// received.
QList<QByteArray> framesOf(const varnel::sim::BootLoaderSimulator &loader, BootFrameKind kind)
{
    QList<QByteArray> out;
    for (const auto &f : loader.frames())
        if (f.kind == kind)
            out.append(f.bytes);
    return out;
}

} // namespace

// The 1000 image bytes past the boot sector make 8 blocks. The last block carries 1000 - 7 * 128 =
// 104 bytes and 24 bytes of padding.
TEST(Flash_H8, SendsEveryFrameOfATransferByteForByte)
{
    BootFixture f;
    const QByteArray kernel = pattern(0x1234, 7);
    const QByteArray image = pattern(0x8000 + 1000, 9);
    f.writeKernel(kernel);
    const QString path = f.writeImage(image);

    ASSERT_TRUE(f.flash.TransferFirmware(path));
    EXPECT_TRUE(f.view.messages.isEmpty());
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(f.wire().toHex(), expectedWire(kernel, image, false).toHex());
    EXPECT_EQ(f.wire().mid(2, 3), bytes({0x12, 0x34, 0x46}));
    const auto erase = framesOf(f.loader, BootFrameKind::Erase);
    ASSERT_EQ(erase.size(), 11);
    EXPECT_EQ(erase.first(), bytes({0x03, 0x01, 0x01}));
    EXPECT_EQ(erase.last(), bytes({0x03, 0x0B, 0x0B}));
    const auto headers = framesOf(f.loader, BootFrameKind::ProgramHeader);
    ASSERT_EQ(headers.size(), 8);
    EXPECT_EQ(headers[0], bytes({0x04, 0x00, 0x00, 0x80, 0x00, 0x80}));
    EXPECT_EQ(headers[1], bytes({0x04, 0x00, 0x00, 0x80, 0x80, 0x00}));

    // What the loader took: the kernel, sectors 1 to 11, and the image from 0x8000 on.
    EXPECT_EQ(f.loader.kernel(), kernel);
    EXPECT_EQ(f.loader.erasedSectors(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(f.loader.flash(0x8000, 1000), image.mid(0x8000));
    // The 24 padding bytes of the last block reach flash as 0xFF, filling up to 0x8000 + 8 * 128.
    EXPECT_EQ(f.loader.flash(0x8000 + 1000, 24), QByteArray(24, char(0xFF)));

    // Bars: the kernel by 128 while more than 128 remained, then full; sectors; blocks.
    const auto &k = f.view.bars[Barra::Kernel];
    EXPECT_EQ(k.minimum, 0);
    EXPECT_EQ(k.maximum, 0x1234);
    // Expected kernel bar: 0, then each full 128-byte step up to 36 * 128 = 4608, then the full
    // 0x1234 = 4660 for the last 52 bytes. That makes 38 values in all.
    QList<int> kernelValues{0};
    for (int v = 128; v <= 36 * 128; v += 128) // 0x1234 = 36 * 128 + 52
        kernelValues.append(v);
    kernelValues.append(0x1234);
    EXPECT_EQ(k.values, kernelValues);
    EXPECT_EQ(f.view.bars[Barra::Borrado].maximum, 11);
    EXPECT_EQ(f.view.bars[Barra::Borrado].values, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // 1000 / 128 = 7.8 rounds to 8, plus one.
    EXPECT_EQ(f.view.bars[Barra::Grabar].maximum, 9);
    EXPECT_EQ(f.view.bars[Barra::Grabar].values, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    EXPECT_TRUE(f.view.busySeen);
    // The busy state was shown during the call, and its override cursor is gone once the call
    // returns.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.port.isOpen()); // the wizard closes it after a transfer
}

// Padding appears only when the image past 0x8000 is not a multiple of 128.
TEST(Flash_H8, PadsOnlyAShortLastBlock)
{
    {
        BootFixture f;
        f.writeKernel(pattern(200));
        const QByteArray image = pattern(0x8000 + 256, 3);
        ASSERT_TRUE(f.flash.TransferFirmware(f.writeImage(image)));
        // 256 bytes make exactly two full blocks, so nothing is padded and flash ends at 0x8100.
        EXPECT_EQ(framesOf(f.loader, BootFrameKind::ProgramBlock).size(), 2);
        EXPECT_EQ(f.loader.flashEnd(), 0x8000 + 256);
        EXPECT_EQ(f.loader.flash(0x8000, 256), image.mid(0x8000));
        // 256 / 128 = 2, plus one, gives the bar's maximum of 3, which the bar reaches.
        EXPECT_EQ(f.view.bars[Barra::Grabar].maximum, 3);
        EXPECT_EQ(f.view.bars[Barra::Grabar].value, 3);
    }
    {
        BootFixture f;
        f.writeKernel(pattern(200));
        QByteArray image = pattern(0x8000 + 257, 4);
        // A marked last byte shows where the lone byte of the third block lands.
        image[image.size() - 1] = char(0x5A);
        ASSERT_TRUE(f.flash.TransferFirmware(f.writeImage(image)));
        const auto headers = framesOf(f.loader, BootFrameKind::ProgramHeader);
        const auto blocks = framesOf(f.loader, BootFrameKind::ProgramBlock);
        ASSERT_EQ(blocks.size(), 3);
        ASSERT_FALSE(headers.isEmpty());
        // The third block starts at 0x8100, and 00 00 81 00 sums to 0x81.
        EXPECT_EQ(headers.last(), bytes({0x04, 0x00, 0x00, 0x81, 0x00, 0x81}));
        // 0x5A plus 127 bytes of 0xFF is 32475, whose low byte 0xDB is the block's sum.
        EXPECT_EQ(blocks.last(), char(0x5A) + QByteArray(127, char(0xFF)) + char(0xDB));
        // 129 bytes: the 128-byte block and its sum byte end the stream.
        EXPECT_EQ(f.wire().right(129), blocks.last()); // nothing follows the last block
        EXPECT_EQ(f.loader.flash(0x8000, 257), image.mid(0x8000));
        // 257 / 128 = 2.008 rounds to 2, plus one.
        EXPECT_EQ(f.view.bars[Barra::Grabar].maximum, 3);
        // Three blocks step the bar 0, 1, 2, 3, and the final value 3 is set once more.
        EXPECT_EQ(f.view.bars[Barra::Grabar].values, QList<int>({0, 1, 2, 3, 3}));
    }
}

// setBootSector(true) adds sector 0 to the erase and moves the first block to address 0.
TEST(Flash_H8, BootSectorOptionErasesSectorZeroAndProgramsFromAddressZero)
{
    BootFixture f;
    f.flash.setBootSector(true);
    const QByteArray kernel = pattern(130, 5);
    const QByteArray image = pattern(0x8000 + 64, 6); // boot sector and all: 257 blocks
    f.writeKernel(kernel);
    ASSERT_TRUE(f.flash.TransferFirmware(f.writeImage(image)));
    EXPECT_EQ(f.wire(), expectedWire(kernel, image, true));
    ASSERT_FALSE(framesOf(f.loader, BootFrameKind::ProgramHeader).isEmpty());
    ASSERT_FALSE(f.loader.erasedSectors().isEmpty());
    // The first header is at address 0, and four zero address bytes sum to 0.
    EXPECT_EQ(framesOf(f.loader, BootFrameKind::ProgramHeader).first(), bytes({0x04, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.loader.erasedSectors().first(), 0);
    // 12 sectors, numbered 0 to 11.
    EXPECT_EQ(f.loader.erasedSectors().size(), 12);
    EXPECT_EQ(f.loader.flash(0, image.size()), image);
    // 0x8040 / 128 = 256.5 rounds to the even 256, plus one.
    EXPECT_EQ(f.view.bars[Barra::Grabar].maximum, 257);
    EXPECT_EQ(f.view.bars[Barra::Grabar].value, 257);
}

// How the upgrader takes each reply of the loader.
struct ReplyCase {
    const char *name;
    BootFrameKind kind;
    int nth;
    BootFault fault;
    int message; // 0: the transfer succeeds
    std::function<void(const BootFixture &)> check;
};

// Keeps test listings to the case's name instead of a dump of its bytes.
void PrintTo(const ReplyCase &c, std::ostream *os) { *os << c.name; }

// Parameter fixture with no state of its own; each case builds its own BootFixture.
class Replies : public ::testing::TestWithParam<ReplyCase> {};

// A 300-byte kernel and 300 image bytes past 0x8000 (three blocks) give each faulted frame kind
// enough occurrences to pick from.
TEST_P(Replies, EndTheTransferOrLetItGoOn)
{
    const ReplyCase &c = GetParam();
    BootFixture f;
    f.writeKernel(pattern(300, 2));
    const QByteArray image = pattern(0x8000 + 300, 8);
    f.loader.injectFault(c.kind, c.nth, c.fault);
    // A case succeeds exactly when it expects no message, and a failing case shows one message and
    // only that one.
    EXPECT_EQ(f.flash.TransferFirmware(f.writeImage(image)), c.message == 0);
    EXPECT_EQ(f.view.messages, c.message ? QList<int>{c.message} : QList<int>{});
    EXPECT_TRUE(f.port.isOpen()); // a refusal is no port fault
    if (c.message == 0) {
        // Only a successful case checks flash, since a failing one may stop before any block is
        // sent.
        EXPECT_EQ(f.loader.flash(0x8000, 300), image.mid(0x8000));
    }
    if (c.check)
        c.check(f);
}

namespace {
// For erase failures: neither a program header nor a block may follow.
auto noProgramFrame = [](const BootFixture &f) {
    EXPECT_EQ(f.loader.count(BootFrameKind::ProgramHeader), 0);
    EXPECT_EQ(f.loader.count(BootFrameKind::ProgramBlock), 0);
};
// Builds a check that the faulty frame was the nth of its kind and also the last frame the loader
// logged, so nothing was sent after the reply was refused.
auto stopsAfter = [](BootFrameKind kind, int n) {
    return [kind, n](const BootFixture &f) {
        EXPECT_EQ(f.loader.count(kind), n);
        EXPECT_EQ(f.loader.frames().last().kind, kind);
    };
};
// Shorthand for a two-byte reply, phase byte then status byte, narrowed to quint8.
BootFault reply(int phase, int status) { return BootFault::reply(quint8(phase), quint8(status)); }
} // namespace

// How to read the cases. Query and kernel-header replies must carry their own phase, while
// program-header and block replies of another phase count as acceptance. A kernel end of another
// phase counts as loaded, and an erase reply with an unknown status lets the erase go on. A reply
// cut to one byte is waited on until it times out, a third junk byte after a good reply is
// dropped, and a silent wake is no failure.
INSTANTIATE_TEST_SUITE_P(
    Flash_H8, Replies,
    ::testing::Values(
        ReplyCase{"SilentWake", BootFrameKind::Wake, 1, BootFault::silent(), 0, {}},
        ReplyCase{"SilentQuery", BootFrameKind::Query, 1, BootFault::silent(), kTxtUploadError,
                  stopsAfter(BootFrameKind::Query, 1)},
        ReplyCase{"QueryOfAnotherPhase", BootFrameKind::Query, 1, reply(0x03, 0x01), kTxtUploadError,
                  stopsAfter(BootFrameKind::Query, 1)},
        ReplyCase{"OneByteQueryReplyTimesOut", BootFrameKind::Query, 1, BootFault::oneByte(), kTxtUploadError,
                  stopsAfter(BootFrameKind::Query, 1)},
        ReplyCase{"HeaderRefused", BootFrameKind::KernelHeader, 1, reply(0x02, 0x12), kTxtUploadError,
                  stopsAfter(BootFrameKind::KernelHeader, 1)},
        ReplyCase{"HeaderOtherStatus", BootFrameKind::KernelHeader, 1, reply(0x02, 0x05), kTxtUploadError,
                  stopsAfter(BootFrameKind::KernelHeader, 1)},
        ReplyCase{"HeaderOfAnotherPhase", BootFrameKind::KernelHeader, 1, reply(0x04, 0x02), kTxtUploadError,
                  stopsAfter(BootFrameKind::KernelHeader, 1)},
        ReplyCase{"KernelSumRefused", BootFrameKind::KernelEnd, 1, reply(0x02, 0x13), kTxtUploadError,
                  stopsAfter(BootFrameKind::KernelEnd, 1)},
        ReplyCase{"SilentKernelEnd", BootFrameKind::KernelEnd, 1, BootFault::silent(), kTxtUploadError,
                  stopsAfter(BootFrameKind::KernelEnd, 1)},
        ReplyCase{"KernelEndOfAnotherPhaseCountsAsLoaded", BootFrameKind::KernelEnd, 1, reply(0x04, 0x00), 0,
                  [](const BootFixture &f) { EXPECT_EQ(f.view.bars.value(Barra::Kernel).value, 300); }},
        ReplyCase{"Erase11", BootFrameKind::Erase, 5, reply(0x03, 0x11), kTxtEraseError,
                  [](const BootFixture &f) {
                      // The fifth erase fails, so four sectors are done and the bar stays at 4.
                      noProgramFrame(f);
                      EXPECT_EQ(f.loader.count(BootFrameKind::Erase), 5);
                      EXPECT_EQ(f.view.bars.value(Barra::Borrado).value, 4);
                  }},
        ReplyCase{"Erase31", BootFrameKind::Erase, 1, reply(0x03, 0x31), kTxtEraseError, noProgramFrame},
        ReplyCase{"SilentErase", BootFrameKind::Erase, 11, BootFault::silent(), kTxtEraseError, noProgramFrame},
        ReplyCase{"UnknownEraseReplyGoesOn", BootFrameKind::Erase, 4, reply(0x03, 0x77), 0,
                  [](const BootFixture &f) {
                      // All 11 erases are still sent, but the bar takes no step for the fourth, so
                      // its values skip 4.
                      EXPECT_EQ(f.loader.count(BootFrameKind::Erase), 11);
                      EXPECT_EQ(f.view.bars.value(Barra::Borrado).values,
                                QList<int>({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
                  }},
        ReplyCase{"ProgramHeaderRefused", BootFrameKind::ProgramHeader, 1, reply(0x04, 0x00), kTxtTransferError,
                  stopsAfter(BootFrameKind::ProgramHeader, 1)},
        ReplyCase{"SilentProgramHeader", BootFrameKind::ProgramHeader, 2, BootFault::silent(), kTxtTransferError,
                  stopsAfter(BootFrameKind::ProgramHeader, 2)},
        ReplyCase{"BlockRefused", BootFrameKind::ProgramBlock, 2, reply(0x04, 0x00), kTxtTransferError,
                  stopsAfter(BootFrameKind::ProgramBlock, 2)},
        ReplyCase{"OneByteBlockReplyTimesOut", BootFrameKind::ProgramBlock, 1, BootFault::oneByte(),
                  kTxtTransferError, stopsAfter(BootFrameKind::ProgramBlock, 1)},
        ReplyCase{"BlockReplyOfAnotherPhaseIsAcceptance", BootFrameKind::ProgramBlock, 2, reply(0x02, 0x00), 0, {}},
        ReplyCase{"HeaderReplyOfAnotherPhaseIsAcceptance", BootFrameKind::ProgramHeader, 1, reply(0x03, 0x11), 0, {}},
        ReplyCase{"JunkThirdByteAfterTheQueryIsDropped", BootFrameKind::Query, 1, BootFault::junkAfter(), 0, {}},
        ReplyCase{"JunkThirdByteAfterAnEraseIsDropped", BootFrameKind::Erase, 1, BootFault::junkAfter(), 0, {}},
        ReplyCase{"JunkThirdByteAfterABlockIsDropped", BootFrameKind::ProgramBlock, 1, BootFault::junkAfter(), 0, {}}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

// With the loader's kernel resident, its reply to the query lets the upgrader skip the kernel
// header and data.
TEST(Flash_H8, QueryAnswered20SkipsTheKernelWithItsBarFull)
{
    BootFixture f; // no kernel file: it must not be needed
    f.loader.setKernelResident(true);
    ASSERT_TRUE(f.flash.TransferFirmware(f.writeImage(pattern(0x8000 + 128))));
    // 01 02 is followed at once by 03, the first erase frame.
    EXPECT_EQ(f.wire().left(3), bytes({0x01, 0x02, 0x03}));
    EXPECT_EQ(f.loader.count(BootFrameKind::KernelHeader), 0);
    const auto &k = f.view.bars[Barra::Kernel];
    // The kernel bar still ends full, with a maximum above zero.
    EXPECT_EQ(k.value, k.maximum);
    EXPECT_GT(k.maximum, 0);
}

// A reply that arrives after its wait ran out must not be read as the reply to a later exchange.
TEST(Flash_H8, AReplyAfterItsTimeOutIsNotTakenByTheNextExchange)
{
    BootFixture f;
    f.writeKernel(pattern(300));
    const QString image = f.writeImage(pattern(0x8000 + 128));
    // The second erase reply comes 70 ms after the upgrader's response time, so that erase times
    // out.
    f.loader.injectFault(BootFrameKind::Erase, 2, BootFault::late(BootFixture::kTiempoRespuesta + 70));
    EXPECT_FALSE(f.flash.TransferFirmware(image));
    EXPECT_EQ(f.view.messages, QList<int>{kTxtEraseError});
    // The late [03, 01] arrives while nothing waits, as it would before a retry.
    varnel::EventWait(10000).wakeOn(&f.port, &varnel::Link::readyRead).until([&] { return f.port.bytesAvailable() > 0; });
    // Exactly the two late bytes are pending on the port when the retry starts.
    ASSERT_EQ(f.port.bytesAvailable(), 2);

    // Taken by the retry's wake, it would shift every reply by one: the wake's own reply
    // would answer the query with a first byte other than 02.
    f.view.messages.clear();
    f.loader.clearLog();
    // Same image and same port: success here shows the pending bytes were matched to no exchange.
    EXPECT_TRUE(f.flash.TransferFirmware(image));
    EXPECT_TRUE(f.view.messages.isEmpty());
}

// Every size check happens before the wake byte, so the wire stays empty.
TEST(Flash_H8, RefusesAnImageThatCannotGoBeforeAnyByteIsSent)
{
    struct Case {
        qint64 size;
        bool bootSector;
        int message;
    };
    // 0x1000000 + 1 bytes need a block at 0x1000000, one past what three address bytes can hold.
    const Case cases[] = {
        {0x8000, false, kTxtTransferError},         // nothing after the skipped boot sector
        {100, false, kTxtTransferError},
        {0, true, kTxtTransferError},               // empty
        {0x1000000 + 1, false, kTxtTransferError},  // past the 24-bit addresses
        {0x1000000 + 1, true, kTxtTransferError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " boot sector " << c.bootSector);
        BootFixture f;
        f.writeKernel(pattern(300));
        f.flash.setBootSector(c.bootSector);
        // The image starts empty and is then resized. QFile::resize extends it with zero bytes, so
        // the 16 MiB cases need no array in memory.
        const QString path = f.writeImage({});
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(c.size));
        }
        EXPECT_FALSE(f.flash.TransferFirmware(path));
        EXPECT_EQ(f.view.messages, QList<int>{c.message});
        EXPECT_TRUE(f.wire().isEmpty());
    }
    {
        BootFixture f;
        // An empty path gets its own message, and nothing is sent.
        EXPECT_FALSE(f.flash.TransferFirmware({}));
        EXPECT_EQ(f.view.messages, QList<int>{kTxtIncorrectFileName});
        EXPECT_TRUE(f.wire().isEmpty());
    }
    {
        BootFixture f; // an image that cannot be read is a fault: the port closes
        f.writeKernel(pattern(300));
        EXPECT_FALSE(f.flash.TransferFirmware(f.folder.filePath("missing.cde")));
        EXPECT_EQ(f.view.messages, QList<int>{kTxtCommunicationError});
        EXPECT_TRUE(f.wire().isEmpty());
        EXPECT_FALSE(f.port.isOpen());
    }
}

// A kernel file starts with a four-byte big-endian offset to the kernel's first byte. Each case
// breaks that layout or the 16-bit length limit.
TEST(Flash_H8, RefusesAKernelThatCannotGoBeforeItsHeader)
{
    struct Case {
        const char *name;
        QByteArray file; // empty: no kernel file
        int message;
        bool portOpen;
    };
    // A length over 65535 or an offset past the file's end is an upload error, and the port stays
    // open. Offsets of 0x80000000 and above, a file shorter than its offset field, and a missing
    // file are communication errors that close the port.
    const Case cases[] = {
        {"longer than 65535 bytes", kernelFile(pattern(0x10000)), kTxtUploadError, true},
        {"offset past the end", bytes({0, 0, 0x10, 0}) + pattern(100), kTxtUploadError, true},
        {"offset of 0x80000000", bytes({0x80, 0, 0, 4}) + pattern(100), kTxtCommunicationError, false},
        {"offset of 0xFFFFFFFF", bytes({0xFF, 0xFF, 0xFF, 0xFF}) + pattern(100), kTxtCommunicationError, false},
        {"too short for its offset", bytes({0, 0, 0}), kTxtCommunicationError, false},
        {"missing", {}, kTxtCommunicationError, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BootFixture f;
        if (!c.file.isEmpty())
            f.writeFile(QLatin1String(kArchivoKernel), c.file);
        EXPECT_FALSE(f.flash.TransferFirmware(f.writeImage(pattern(0x8000 + 128))));
        EXPECT_EQ(f.view.messages, QList<int>{c.message});
        EXPECT_EQ(f.wire(), bytes({0x01, 0x02})); // after the query, before the header
        EXPECT_EQ(f.port.isOpen(), c.portOpen);
    }
    {
        // The largest kernel the header can count goes through.
        BootFixture f;
        const QByteArray kernel = pattern(0xFFFF, 3);
        f.writeKernel(kernel, 4);
        ASSERT_TRUE(f.flash.TransferFirmware(f.writeImage(pattern(0x8000 + 128))));
        // 0xFFFF is sent as FF FF, with the sum 0x1FE cut to FE.
        EXPECT_EQ(f.wire().mid(2, 3), bytes({0xFF, 0xFF, 0xFE}));
        EXPECT_EQ(f.loader.kernel(), kernel); // N = 4: the kernel starts right after the offset
    }
}

TEST(Flash_H8, PortFaultsShowTheirMessageAndCloseThePort)
{
    {
        BootFixture f;
        // The fixture opens its port. Closing it first lets the open under test meet the missing
        // device rather than an open port.
        Flash_H8::cerrarPuerto(f.port);
        f.port.setDevice(f.folder.filePath("no-such-tty"));
        EXPECT_FALSE(f.flash.abrirPuertoArranque());
        EXPECT_EQ(f.view.messages, QList<int>{kTxtInvalidPort});
        EXPECT_FALSE(f.port.isOpen());
    }
    {
        BootFixture f; // already open
        // Opening again while the fixture holds the port open is refused, and the port is left
        // closed.
        EXPECT_FALSE(f.flash.abrirPuertoArranque());
        EXPECT_EQ(f.view.messages, QList<int>{kTxtPortAlreadyOpen});
        EXPECT_FALSE(f.port.isOpen());
    }
    {
        BootFixture f; // the port is closed under the transfer
        f.writeKernel(pattern(300));
        Flash_H8::cerrarPuerto(f.port);
        EXPECT_FALSE(f.flash.TransferFirmware(f.writeImage(pattern(0x8000 + 128))));
        EXPECT_EQ(f.view.messages, QList<int>{kTxtCommunicationError});
        EXPECT_FALSE(f.port.isOpen());
    }
    {
        // A device another open holds.
        varnel::PtyLink pty;
        varnel::SerialLink holder;
        holder.setDevice(pty.slavePath());
        // A second link opens the pty's slave first. The upgrader's own open must fail without
        // closing that holder.
        Flash_H8::abrirPuerto(holder);
        BootFixture f;
        Flash_H8::cerrarPuerto(f.port);
        f.port.setDevice(pty.slavePath());
        EXPECT_FALSE(f.flash.abrirPuertoArranque());
        EXPECT_EQ(f.view.messages, QList<int>{kTxtPortAlreadyOpen});
        EXPECT_FALSE(f.port.isOpen());
        EXPECT_TRUE(holder.isOpen());
    }
    {
        BootFixture f; // the permission fault carries the link's hint
        f.flash.ShowPortError(varnel::HostError::runtime(varnel::HostError::PermissionDenied,
                                                         "Permission denied on /dev/ttyS0: the user must be in the dialout group"));
        EXPECT_EQ(f.view.messages, QList<int>{kTxtCommunicationError});
        ASSERT_FALSE(f.view.details.isEmpty());
        // The hint text reaches the view's details, while the message id stays the communication
        // one.
        EXPECT_TRUE(f.view.details.first().contains("dialout"));
    }
}

// The real serial path: port number -> device through the Ports file -> pseudo-terminal.
struct PtyFixture {
    QTemporaryDir config;
    QTemporaryDir folder;
    varnel::PtyLink pty;
    varnel::sim::BootLoaderSimulator loader;
    varnel::SerialLink port;
    RecordingView view;
    Flash_H8 flash{port, view, folder.path()};

    PtyFixture()
    {
        // Points the config lookup at the temporary folder, so the Ports file written next is the
        // one read and no user setting is touched.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QSettings ports(config.path() + "/Varnel/Ports.ini", QSettings::IniFormat);
        ports.setValue("COM4", pty.slavePath());
        // sync writes the file now, before the port number is resolved.
        ports.sync();
        loader.attach(&pty);
        // COM4, the key just written.
        port.setPortNumber(4);
        // The loader answers through the kernel: only a fault waits this long.
        flash.setTiempoRespuesta(20000);
    }
    // Drops the override so later tests do not inherit this folder.
    ~PtyFixture() { qunsetenv("XDG_CONFIG_HOME"); }
};

TEST(Flash_H8, LoadsAnImageOverAPseudoTerminal)
{
    PtyFixture f;
    QFile kernel(f.folder.filePath(kArchivoKernel));
    ASSERT_TRUE(kernel.open(QIODevice::WriteOnly));
    const QByteArray k = pattern(0x1234, 11);
    kernel.write(kernelFile(k));
    kernel.close();
    const QByteArray image = pattern(0x8000 + 4000, 12);
    QFile file(f.folder.filePath("fw.cde"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    ASSERT_TRUE(f.flash.abrirPuertoArranque()); // RTS and DTR refused by the pty, quietly
    EXPECT_EQ(f.port.baudRate(), Flash_H8::kBaudios);
    ASSERT_TRUE(f.flash.TransferFirmware(file.fileName()));
    EXPECT_TRUE(f.view.messages.isEmpty());
    // The loader's received bytes are compared whole: over the pseudo-terminal nothing is added or
    // lost.
    EXPECT_EQ(f.loader.received(), expectedWire(k, image, false));
    EXPECT_EQ(f.loader.flash(0x8000, 4000), image.mid(0x8000));
    // Closed here because the upgrader leaves the port open after a success.
    Flash_H8::cerrarPuerto(f.port);
}

// The loader stops answering at the third erase, and its pty is closed when that frame arrives.
// This must give a communication error with the port closed, not an erase error.
TEST(Flash_H8, ALoaderThatVanishesMidTransferIsAPortFault)
{
    PtyFixture f;
    QFile kernel(f.folder.filePath(kArchivoKernel));
    ASSERT_TRUE(kernel.open(QIODevice::WriteOnly));
    kernel.write(kernelFile(pattern(300)));
    kernel.close();
    QFile file(f.folder.filePath("fw.cde"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pattern(0x8000 + 128 * 20));
    file.close();
    ASSERT_TRUE(f.flash.abrirPuertoArranque());
    f.loader.injectFault(BootFrameKind::Erase, 3, BootFault::silent());
    // Runs on each logged frame; the pty closes once three erase frames are in.
    QObject::connect(&f.loader, &varnel::sim::BootLoaderSimulator::frameReceived, [&] {
        if (f.loader.count(BootFrameKind::Erase) == 3)
            f.pty.close();
    });
    EXPECT_FALSE(f.flash.TransferFirmware(file.fileName()));
    EXPECT_EQ(f.view.messages, QList<int>{kTxtCommunicationError});
    EXPECT_FALSE(f.port.isOpen());
}

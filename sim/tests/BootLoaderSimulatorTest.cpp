#include "BootLoaderSimulator.h"
#include "EventWait.h"
#include "MemoryLink.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace varnel;
using namespace varnel::sim;

namespace {
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += char(b);
    return out;
}

struct Fixture {
    MemoryPipe pipe;
    BootLoaderSimulator loader;
    Fixture() { loader.attach(pipe.b()); }
    // Writes the bytes (in pieces of `piece`) and returns what came back: the `expect` bytes,
    // or what came before a wait that only a loader that never answers reaches.
    QByteArray exchange(const QByteArray &frame, int expect = 2, int piece = 0)
    {
        if (piece <= 0)
            pipe.a()->write(frame);
        for (int i = 0; piece > 0 && i < frame.size(); i += piece) {
            pipe.a()->write(frame.mid(i, piece));
            // The loader sees each piece alone: the next goes once it has taken this one.
            EventWait(10000).until([&] { return pipe.b()->bytesAvailable() == 0; });
        }
        EventWait(10000).wakeOn(pipe.a(), &Link::readyRead).until([&] { return pipe.a()->bytesAvailable() >= expect; });
        return pipe.a()->readAll();
    }
    // What came back to `frame` within a brief wait: the loader answers at once and in order,
    // so a brief wait shows an answer, and one that came later still would come ahead of the next.
    QByteArray briefly(const QByteArray &frame)
    {
        pipe.a()->write(frame);
        EventWait(50).wakeOn(pipe.a(), &Link::readyRead).until([&] { return pipe.a()->bytesAvailable() > 0; });
        return pipe.a()->readAll();
    }
    void loadKernel(const QByteArray &kernel)
    {
        exchange(bytes({0x02}));
        exchange(bytes({0x00, int(kernel.size()), int(kernel.size())}));
        quint8 s = 0;
        for (char c : kernel)
            s = quint8(s + quint8(c));
        exchange(kernel + char(s));
    }
};
} // namespace

TEST(BootLoaderSimulator, ChecksEverySumAndAddress)
{
    Fixture f;
    EXPECT_EQ(f.exchange(bytes({0x02})), bytes({0x02, 0x01})); // send the kernel
    EXPECT_EQ(f.exchange(bytes({0x00, 0x03, 0x04})), bytes({0x02, 0x12})); // bad header sum
    EXPECT_EQ(f.briefly(bytes({0x03})), QByteArray()); // no kernel yet to erase with
    EXPECT_EQ(f.loader.count(BootFrameKind::Unknown), 1);
    EXPECT_EQ(f.exchange(bytes({0x02})), bytes({0x02, 0x01}));
    EXPECT_EQ(f.exchange(bytes({0x00, 0x03, 0x03})), bytes({0x02, 0x02}));
    EXPECT_EQ(f.exchange(bytes({1, 2, 3, 7})), bytes({0x02, 0x13})); // bad kernel sum
    EXPECT_FALSE(f.loader.kernelLoaded());

    f.loadKernel("abc");
    EXPECT_TRUE(f.loader.kernelLoaded());
    EXPECT_EQ(f.loader.kernel(), QByteArray("abc"));
    EXPECT_EQ(f.exchange(bytes({0x02})), bytes({0x02, 0x20})); // the kernel is in place now

    EXPECT_EQ(f.exchange(bytes({0x03, 0x02, 0x02})), bytes({0x03, 0x01}));
    EXPECT_EQ(f.exchange(bytes({0x03, 0x02, 0x03})), bytes({0x03, 0x11}));
    EXPECT_EQ(f.exchange(bytes({0x03, 0x0C, 0x0C})), bytes({0x03, 0x11})); // no sector 12
    EXPECT_EQ(f.loader.erasedSectors(), QList<int>{2});

    const QByteArray block(128, char(0x11));
    const char blockSum = char((128 * 0x11) & 0xFF);
    EXPECT_EQ(f.exchange(bytes({0x04, 0, 0, 0x80, 0x40, 0xC0})), bytes({0x04, 0x00})); // not on a block
    EXPECT_EQ(f.exchange(bytes({0x04, 1, 0, 0x80, 0x00, 0x81})), bytes({0x04, 0x00})); // A3 is not 0
    EXPECT_EQ(f.exchange(bytes({0x04, 0, 0, 0x80, 0x00, 0x81})), bytes({0x04, 0x00})); // bad sum
    EXPECT_EQ(f.exchange(bytes({0x04, 0, 0, 0x80, 0x00, 0x80})), bytes({0x04, 0x01}));
    EXPECT_EQ(f.exchange(block + char(blockSum + 1)), bytes({0x04, 0x00})); // bad block sum
    EXPECT_EQ(f.loader.flashEnd(), 0);
    EXPECT_EQ(f.exchange(bytes({0x04, 0, 0, 0x80, 0x00, 0x80})), bytes({0x04, 0x01}));
    EXPECT_EQ(f.exchange(block + blockSum, 2, 50), bytes({0x04, 0x01})); // in three pieces
    EXPECT_EQ(f.exchange(bytes({0x04, 0, 0, 0x81, 0x00, 0x81})), bytes({0x04, 0x00})); // skips a block
    EXPECT_EQ(f.exchange(bytes({0x04, 0, 0, 0x80, 0x80, 0x00})), bytes({0x04, 0x01})); // runs on by 128
    EXPECT_EQ(f.exchange(block + blockSum), bytes({0x04, 0x01}));
    EXPECT_EQ(f.loader.flash(0x8000, 256), QByteArray(256, char(0x11)));
    EXPECT_EQ(f.loader.flash(0x7FFF, 1), QByteArray(1, char(0xFF)));
}

TEST(BootLoaderSimulator, FaultsChangeOnlyTheReply)
{
    Fixture f;
    f.loader.setKernelResident(true);
    f.loader.injectFault(BootFrameKind::Erase, 1, BootFault::oneByte());
    f.loader.injectFault(BootFrameKind::Erase, 2, BootFault::junkAfter());
    f.loader.injectFault(BootFrameKind::Any, 4, BootFault::reply(0x04, 0x01));
    f.loader.injectFault(BootFrameKind::Erase, 4, BootFault::late(100));
    EXPECT_EQ(f.exchange(bytes({0x03, 1, 1}), 1), bytes({0x03}));
    EXPECT_EQ(f.exchange(bytes({0x03, 2, 2}), 3), bytes({0x03, 0x01, 0xA5}));
    EXPECT_EQ(f.exchange(bytes({0x02})), bytes({0x02, 0x20}));
    EXPECT_EQ(f.exchange(bytes({0x03, 3, 3})), bytes({0x04, 0x01})); // the fourth frame
    EXPECT_EQ(f.pipe.a()->bytesAvailable(), 0);
    // Nothing back at a moment half the lateness on: the look is due before the late reply
    // however slowly the loop turns, for it is asked for before the loader sees the frame.
    bool looked = false;
    qint64 early = -1;
    QTimer::singleShot(50, [&] {
        early = f.pipe.a()->bytesAvailable();
        looked = true;
    });
    f.pipe.a()->write(bytes({0x03, 4, 4}));
    ASSERT_TRUE(EventWait(10000).until([&] { return looked; }));
    EXPECT_EQ(early, 0);
    EXPECT_EQ(f.exchange({}), bytes({0x03, 0x01})); // later
    EXPECT_EQ(f.loader.erasedSectors(), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(f.exchange(bytes({0x03, 1, 1})), bytes({0x03, 0x01})); // each fault once
}

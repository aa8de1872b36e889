/*
 * Drives a PanelSimulator attached to one end of a MemoryPipe by writing framed requests on the
 * other end and reading back what it sends. The helpers build a request as a 10-byte header from
 * CrearCabecera followed by either a 10-byte parameter block (reads) or a record block ended by
 * its CRC (writes). Fixture::exchange waits up to ten seconds for a set number of bytes, while
 * unanswered waits only 50 ms. The tests cover stored blocks, rejected frames, queued faults, the
 * modem dialogue, reply delays, reply sequence numbers and a stray frame sent before the reply.
 */
#include "EventWait.h"
#include "MemoryLink.h"
#include "PanelSimulator.h"
#include "comunicaciones.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace varnel;
using namespace varnel::sim;
using namespace comunicaciones;

namespace {
QByteArray bytesOf(const Cabecera &c)
{
    // Copies the header's first 10 bytes out of Cabecera's storage as raw bytes.
    return QByteArray(reinterpret_cast<const char *>(c.data()), 10);
}

QByteArray readRequest(int address, int command, int seq, int type, int p1, int p2, int p3)
{
    Cabecera h{}, r{};
    // The header's length field is 10, the size of the parameter block built on the next line.
    CrearCabecera(h, kOrigenPC, address, 10, command, seq);
    CrearParametros(r, type, p1, p2, p3);
    return bytesOf(h) + bytesOf(r);
}

QByteArray writeRequest(int address, int seq, int type, const QByteArray &records)
{
    Bloque block;
    PrefijoBloque(block, type, 0, 0, 0);
    for (char c : records)
        block.push_back(static_cast<std::uint8_t>(c));
    // The length covers the prefixed block plus the 2 CRC bytes that AnadirCrcBloque adds, and the
    // header below announces that same n.
    const int n = int(block.size()) + 2;
    AnadirCrcBloque(block, n);
    Cabecera h{};
    CrearCabecera(h, kOrigenPC, address, n, kEscribir, seq);
    const auto wire = BytesDeBloque(block, n);
    return bytesOf(h) + QByteArray(reinterpret_cast<const char *>(wire.data()), n);
}

struct Fixture {
    MemoryPipe pipe;
    PanelSimulator panel;
    // The simulator speaks on end b, so every test writes and reads on end a.
    Fixture() { panel.attach(pipe.b()); }
    QByteArray exchange(const QByteArray &request, int expect)
    {
        pipe.a()->write(request);
        // The wait may time out, and readAll then returns whatever came, so callers check the size
        // themselves.
        EventWait(10000).wakeOn(pipe.a(), &Link::readyRead).until([&] { return pipe.a()->bytesAvailable() >= expect; });
        return pipe.a()->readAll();
    }
    // True when nothing comes back to `request`. The simulator answers at once and in order, so
    // a brief wait shows an answer, and one that came later still would come ahead of the next.
    bool unanswered(const QByteArray &request)
    {
        pipe.a()->write(request);
        return !EventWait(50).wakeOn(pipe.a(), &Link::readyRead).until([&] { return pipe.a()->bytesAvailable() > 0; });
    }
};
} // namespace

TEST(PanelSimulator, AnswersTheModelBlockWithItsText)
{
    Fixture f;
    f.panel.setModelText("NORIX 701 V1.97");
    // The 52 bytes are a 10-byte header plus 42 data bytes: 15 bytes of text, 25 bytes of zero
    // padding and 2 CRC bytes. Header byte 4 therefore holds 42.
    const QByteArray reply = f.exchange(readRequest(1, kLeer, 5, 255, 0, 0, 0), 52);
    ASSERT_EQ(reply.size(), 52);
    Cabecera h{};
    ASSERT_TRUE(ComprobarCabecera(h, std::span(reinterpret_cast<const std::uint8_t *>(reply.constData()), 10)));
    EXPECT_EQ(h[2], kOrigenPC);
    EXPECT_EQ(h[3], 1);
    EXPECT_EQ(h[4], 42);
    EXPECT_EQ(h[6], kLeer);
    EXPECT_EQ(h[7], 5);
    EXPECT_EQ(reply.mid(10, 15), QByteArray("NORIX 701 V1.97"));
    EXPECT_EQ(reply.mid(25, 25), QByteArray(25, '\0'));
    EXPECT_TRUE(ComprobarBloque(std::span(reinterpret_cast<const std::uint8_t *>(reply.constData()) + 10, 42), 42));
}

TEST(PanelSimulator, StoresWritesAndReadsThemBack)
{
    Fixture f;
    const QByteArray ack = f.exchange(writeRequest(1, 9, 1, "Zona 1              "), 10);
    ASSERT_EQ(ack.size(), 10);
    // Header byte 4 is the data length, so 0 means the acknowledgement is a bare header.
    EXPECT_EQ(static_cast<std::uint8_t>(ack[4]), 0);
    EXPECT_EQ(f.panel.block({1, 0, 0, 0}), QByteArray("Zona 1              "));
    // 32 bytes here are 10 of header, 20 of stored text and 2 of CRC.
    const QByteArray reply = f.exchange(readRequest(1, kLeer701, 10, 1, 0, 0, 0), 32);
    EXPECT_EQ(reply.mid(10, 20), QByteArray("Zona 1              "));
}

TEST(PanelSimulator, IgnoresBadFramesAndOtherAddressesButResynchronises)
{
    Fixture f;
    QByteArray bad = readRequest(1, kLeer, 1, 255, 0, 0, 0);
    bad[19] = char(bad[19] ^ 1); // data CRC
    EXPECT_TRUE(f.unanswered(bad));
    EXPECT_TRUE(f.unanswered(readRequest(2, kLeer, 1, 255, 0, 0, 0)));
    // Noise, then a good request: answered, and nothing else came.
    EXPECT_EQ(f.exchange(QByteArray("\xA5\x00\xA5\x53\x01", 5) + readRequest(1, kLeer, 1, 255, 0, 0, 0), 52).size(), 52);
    // received() also lists frames the panel did not answer, and entry 0 is the one with the
    // flipped bit.
    ASSERT_EQ(f.panel.received().size(), 4);
    // Writes nothing and only checks that no further bytes follow the single 52-byte answer.
    EXPECT_TRUE(f.unanswered({}));
    EXPECT_FALSE(f.panel.received()[0].dataOk);
}

TEST(PanelSimulator, InjectsOneFaultPerRequest)
{
    Fixture f;
    // Faults are used one per request in queue order, so each exchange below meets the next fault
    // in turn.
    f.panel.queueFaults({Fault::Silent, Fault::CorruptHeaderCrc, Fault::CorruptDataCrc, Fault::ShortData,
                         Fault::EmptyReply, Fault::JunkBefore});
    const QByteArray req = readRequest(1, kLeer, 1, 255, 0, 0, 0);
    auto check = [](const QByteArray &r, int off, int n) {
        return ComprobarBloque(std::span(reinterpret_cast<const std::uint8_t *>(r.constData()) + off, size_t(r.size() - off)), n);
    };
    Cabecera h{};
    auto headerOk = [&](const QByteArray &r, int off) {
        return r.size() >= off + 10 &&
               ComprobarCabecera(h, std::span(reinterpret_cast<const std::uint8_t *>(r.constData()) + off, 10));
    };
    EXPECT_TRUE(f.unanswered(req));
    QByteArray r = f.exchange(req, 52);
    EXPECT_FALSE(headerOk(r, 0));
    r = f.exchange(req, 52);
    EXPECT_TRUE(headerOk(r, 0));
    EXPECT_FALSE(check(r, 10, 42));
    // ShortData leaves 49 of the 52 bytes.
    r = f.exchange(req, 49);  // the missing bytes would come ahead of the next reply
    EXPECT_EQ(r.size(), 49);
    // EmptyReply sends a valid header announcing no data.
    r = f.exchange(req, 10);
    EXPECT_EQ(r.size(), 10);
    EXPECT_TRUE(headerOk(r, 0));
    EXPECT_EQ(h[4], 0);
    // JunkBefore puts 5 bytes ahead of a normal 52-byte reply, so the header is checked at offset
    // 5.
    r = f.exchange(req, 57);
    EXPECT_EQ(r.size(), 57);
    EXPECT_TRUE(headerOk(r, 5));
    r = f.exchange(req, 52); // faults used up
    EXPECT_TRUE(headerOk(r, 0) && check(r, 10, 42));
}

TEST(PanelSimulator, ModemAnswersTheDialThenSpeaksThePanelLink)
{
    Fixture f;
    f.panel.setModem(true, &f.pipe);
    EXPECT_EQ(f.exchange("AT\r", 6), QByteArray("\r\nOK\r\n"));
    EXPECT_FALSE(f.pipe.carrier());
    EXPECT_EQ(f.exchange("ATDT5551234\r", 16), QByteArray("\r\nCONNECT 9600\r\n"));
    EXPECT_TRUE(f.pipe.carrier());
    EXPECT_EQ(f.panel.modemInput(), QByteArray("AT\rATDT5551234\r"));
    EXPECT_EQ(f.exchange(readRequest(1, kLeer, 1, 255, 0, 0, 0), 52).size(), 52);
}

TEST(PanelSimulator, ASlowPanelCarriesOutAndAnswersLateAndANonEchoingOneKeepsItsNumber)
{
    Fixture f;
    // With 40 ms of delay, the look at 20 ms falls before the panel has stored the block or sent
    // anything.
    f.panel.setReplyDelay(40);
    // A look half the delay on, asked for before the panel sees the request: it comes before
    // the delayed answer however slowly the loop turns.
    bool looked = false, carriedOut = true;
    qint64 early = -1;
    QTimer::singleShot(20, [&] {
        carriedOut = f.panel.hasBlock({1, 0, 0, 0});
        early = f.pipe.a()->bytesAvailable();
        looked = true;
    });
    f.pipe.a()->write(writeRequest(1, 9, 1, "Zona 1              "));
    ASSERT_TRUE(EventWait(10000).until([&] { return looked; }));
    EXPECT_FALSE(carriedOut); // not carried out yet
    EXPECT_EQ(early, 0);
    EventWait(10000).wakeOn(f.pipe.a(), &Link::readyRead).until([&] { return f.pipe.a()->bytesAvailable() >= 10; });
    EXPECT_TRUE(f.panel.hasBlock({1, 0, 0, 0}));
    // Byte 7 of the acknowledgement echoes the request's sequence number 9.
    EXPECT_EQ(static_cast<std::uint8_t>(f.pipe.a()->readAll()[7]), 9);

    f.panel.setReplyDelay(0);
    f.panel.queueDelays({0, 30});
    for (const int sequence : {0, 77}) {
        // The reply carries the sequence number set here, 0 and then 77, rather than the request's
        // 12.
        f.panel.setReplySequence(sequence);
        const QByteArray reply = f.exchange(readRequest(1, kLeer, 12, 1, 0, 0, 0), 32);
        ASSERT_EQ(reply.size(), 32);
        EXPECT_EQ(static_cast<std::uint8_t>(reply[7]), sequence);
    }
}

TEST(PanelSimulator, AStrayFrameComesWholeBeforeTheReply)
{
    Fixture f;
    f.panel.setBlock({1, 0, 9, 0}, QByteArray(200, 'z'));
    f.panel.queueFaults({Fault::StaleBefore});
    // Both frames are 212 bytes: 10 of header, 200 of data and 2 of CRC, with 202 in length byte
    // 4.
    const QByteArray got = f.exchange(readRequest(1, kLeer, 1, 1, 0, 9, 0), 2 * 212);
    ASSERT_EQ(got.size(), 2 * 212);
    EXPECT_EQ(static_cast<std::uint8_t>(got[7]), 255); // the number before 1
    EXPECT_EQ(static_cast<std::uint8_t>(got[4]), 202);
    EXPECT_EQ(got.mid(10, 200), QByteArray(200, '\xEE'));
    EXPECT_TRUE(ComprobarBloque(std::span(reinterpret_cast<const std::uint8_t *>(got.constData()) + 10, 202), 202));
    EXPECT_EQ(static_cast<std::uint8_t>(got[212 + 7]), 1);
    EXPECT_EQ(got.mid(222, 200), QByteArray(200, 'z'));
}

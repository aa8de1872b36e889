/*
 * Tests the link kinds: a serial port driven through a pseudo terminal, a pair of in-memory links,
 * an in-memory line reached by name, and a TCP socket on loopback. They also test the factory that
 * picks among these kinds, and the wait helper that runs the event loop. Several tests point
 * XDG_CONFIG_HOME at a temporary folder and write Ports.ini there, which maps COMn names to a
 * device path or a "mem:" name; each unsets the variable again at its end. Errors come out as
 * HostError numbers, and the tests turn those into comparable ints through errorNumber.
 */
#include "EventWait.h"
#include "HostError.h"
#include "KernelInput.h"
#include "LinkFactory.h"
#include "MemoryLink.h"
#include "PtyLink.h"
#include "SerialLink.h"
#include "TcpLink.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace varnel;

namespace {
// Reads from a link until n bytes came or a second passed.
QByteArray readSome(Link &link, int n)
{
    // The wait's result is ignored: on a timeout, read(n) returns fewer bytes than asked, so the
    // caller's comparison fails instead of the test hanging.
    EventWait(10000).wakeOn(&link, &Link::readyRead).until([&] { return link.bytesAvailable() >= n; });
    return link.read(n);
}

// Returns the HostError number that f threw, or 0 when f returned normally; any other exception
// type passes through.
int errorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const HostError &e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(SerialLink, TalksToAPseudoTerminalBothWays)
{
    PtyLink pty;
    SerialLink serial;
    serial.setDevice(pty.slavePath());
    serial.open();
    ASSERT_TRUE(serial.isOpen());

    // The leading bytes are above 0x7F, so the check covers bytes outside ASCII too.
    serial.write(QByteArray("\xA5\x53hello", 7));
    EXPECT_EQ(readSome(pty, 7), QByteArray("\xA5\x53hello", 7));
    QByteArray all;
    // Every byte value from 0 to 255 goes through once, control characters included.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    pty.write(all);
    EXPECT_EQ(readSome(serial, 256), all); // raw: no byte is translated or swallowed
    EXPECT_FALSE(serial.carrierDetect()); // no modem lines on a pty, and the port survives asking
    EXPECT_TRUE(serial.isOpen());

    // While the port is open, both reopening and picking another port number are refused.
    EXPECT_EQ(errorNumber([&] { serial.open(); }), HostError::PortAlreadyOpen);
    EXPECT_EQ(errorNumber([&] { serial.setPortNumber(2); }), HostError::PortAlreadyOpen);
    serial.close();
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(errorNumber([&] { serial.write("x"); }), HostError::PortNotOpen);
    serial.close(); // twice is harmless
}

TEST(SerialLink, PortNumberNamesADeviceThroughThePortsFile)
{
    QTemporaryDir config;
    // The settings location moves to the temporary folder, so the Ports.ini written below is the
    // one SerialLink consults.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    PtyLink pty;
    {
        QSettings ports(config.path() + "/Varnel/Ports.ini", QSettings::IniFormat);
        ports.setValue("COM7", pty.slavePath());
    }
    SerialLink serial;
    serial.setPortNumber(7);
    EXPECT_EQ(serial.deviceName(), pty.slavePath());
    serial.open();
    pty.write("ok");
    EXPECT_EQ(readSome(serial, 2), QByteArray("ok"));

    SerialLink other;
    other.setPortNumber(200);
    // With no Ports.ini entry, port n falls back to /dev/ttyS(n-1): 200 gives ttyS199.
    EXPECT_EQ(other.deviceName(), QString("/dev/ttyS199"));
    other.setDevice("/dev/varnel-no-such-device");
    // A device that does not exist is reported as an invalid port number, and only at open.
    EXPECT_EQ(errorNumber([&] { other.open(); }), HostError::InvalidPortNumber);
    EXPECT_EQ(errorNumber([&] { other.setPortNumber(0); }), HostError::InvalidPortNumber);
    EXPECT_EQ(errorNumber([&] { other.setPortNumber(256); }), HostError::InvalidPortNumber);
    // Neither refused number (0, 256) replaced the port number set before.
    EXPECT_EQ(other.portNumber(), 200);
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(LinkFactory, OpensAPublishedMemoryLineWithItsCarrier)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    {
        QSettings ports(config.path() + "/Varnel/Ports.ini", QSettings::IniFormat);
        ports.setValue("COM3", "mem:panel");
        ports.setValue("COM4", "mem:nobody");
    }
    MemoryPipe pipe;
    MemoryPorts::publish("panel", pipe.b()); // the simulator keeps a
    // First field false: port 3 is looked up in Ports.ini, and its "mem:" value yields a
    // MemoryPortLink.
    const std::unique_ptr<Link> serial = makeLink({false, 3, {}, 0});
    ASSERT_TRUE(qobject_cast<MemoryPortLink *>(serial.get()));
    pipe.a()->write("stale"); // waiting before the open: dropped by it
    serial->open();
    // This shows the open discarded the five stale bytes.
    EXPECT_EQ(serial->bytesAvailable(), 0);
    EXPECT_EQ(errorNumber([&] { serial->open(); }), HostError::PortAlreadyOpen);
    serial->write("ATDT1\r");
    EXPECT_EQ(readSome(*pipe.a(), 6), QByteArray("ATDT1\r"));
    EXPECT_FALSE(serial->carrierDetect());
    // The carrier raised on the pipe is seen through the port link at once.
    pipe.setCarrier(true);
    EXPECT_TRUE(serial->carrierDetect());
    serial->close();
    EXPECT_EQ(errorNumber([&] { serial->write("x"); }), HostError::PortNotOpen);
    // COM4 names a line nobody published; making the link succeeds, and the failure comes at open.
    const std::unique_ptr<Link> missing = makeLink({false, 4, {}, 0});
    EXPECT_EQ(errorNumber([&] { missing->open(); }), HostError::InvalidPortNumber);
    // A serial port knows no in-memory line: the name is no device of the system.
    SerialLink port;
    port.setDevice("mem:panel");
    EXPECT_EQ(errorNumber([&] { port.open(); }), HostError::InvalidPortNumber);
    // The other kinds.
    EXPECT_TRUE(qobject_cast<SerialLink *>(makeLink({false, 5, {}, 0}).get()));
    // First field true: a TcpLink is made from the host and port in the last two fields.
    const std::unique_ptr<Link> tcp = makeLink({true, 3, "127.0.0.1", 1000});
    ASSERT_TRUE(qobject_cast<TcpLink *>(tcp.get()));
    EXPECT_EQ(static_cast<TcpLink *>(tcp.get())->remotePort(), 1000);
    // A port number out of range is refused by the factory itself, before any open.
    EXPECT_EQ(errorNumber([] { makeLink({false, 256, {}, 0}); }), HostError::InvalidPortNumber);
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(MemoryLink, DataIsAnnouncedFromTheEventLoop)
{
    MemoryPipe pipe;
    int announced = 0;
    QObject::connect(pipe.b(), &Link::readyRead, [&] { ++announced; });
    pipe.a()->write("ab");
    pipe.a()->write("c");
    // Writing does not emit readyRead right away; the announcement is queued for the event loop.
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(EventWait(10000).until([&] { return announced > 0; }));
    EXPECT_EQ(pipe.b()->read(-1), QByteArray("abc"));
    // Both writes arrived before the queued announcement ran, so one signal covers all three
    // bytes.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(pipe.a()->written(), QByteArray("abc"));
}

TEST(EventWait, EndsOnTheConditionOrTheDeadline)
{
    MemoryPipe pipe;
    QElapsedTimer clock;
    clock.start();
    // Nothing writes, so the wait ends false and only after at least 150 ms.
    EXPECT_FALSE(EventWait(150).wakeOn(pipe.b(), &Link::readyRead).until([&] { return pipe.b()->bytesAvailable() > 0; }));
    EXPECT_GE(clock.elapsed(), 150);

    // Ended by the data, not by a deadline that only a fault reaches.
    constexpr int kDeadline = 60000;
    // The timer can fire only because until() runs the event loop.
    QTimer::singleShot(10, [&] { pipe.a()->write("x"); });
    clock.restart();
    EXPECT_TRUE(EventWait(kDeadline).wakeOn(pipe.b(), &Link::readyRead).until([&] { return pipe.b()->bytesAvailable() > 0; }));
    EXPECT_LT(clock.elapsed(), kDeadline);

    // A condition with no signal is seen on the tick.
    bool flag = false;
    QTimer::singleShot(30, [&] { flag = true; });
    // No wakeOn here, so the condition is checked only on the wait's periodic tick.
    EXPECT_TRUE(EventWait(kDeadline).until([&] { return flag; }));
    // A zero deadline with a false condition returns false at once.
    EXPECT_FALSE(EventWait(0).until([] { return false; }));

    // A wait that starts after its deadline (its caller was held up) still sees what is due:
    // an answer already queued for the event loop counts.
    bool queued = false;
    QMetaObject::invokeMethod(&pipe, [&] { queued = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(EventWait(0).until([&] { return queued; }));
    QTimer::singleShot(0, [&] { flag = false; });
    // The flag is still true from above; the zero timer clears it, and even a negative deadline
    // processes that pending timer before returning.
    EXPECT_TRUE(EventWait(-5).until([&] { return !flag; }));
}

TEST(TcpLink, ConnectsSendsAndReceivesOnLoopback)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpLink tcp;
    // Connecting before a host and port are set is refused.
    EXPECT_EQ(errorNumber([&] { tcp.connectToHost(); }), HostError::InvalidArgument); // nothing set
    tcp.setRemoteHost("127.0.0.1");
    tcp.setRemotePort(server.serverPort());
    EXPECT_EQ(errorNumber([&] { tcp.setRemotePort(65536); }), HostError::InvalidArgument);
    EXPECT_EQ(errorNumber([&] { tcp.setRemotePort(-1); }), HostError::InvalidArgument);
    // The refused values left the port set before.
    EXPECT_EQ(tcp.remotePort(), server.serverPort());

    tcp.connectToHost();
    // A second connect while the first is under way is refused.
    EXPECT_EQ(errorNumber([&] { tcp.connectToHost(); }), HostError::WrongProtocolOrState);
    ASSERT_TRUE(EventWait(20000).wakeOn(&tcp, &Link::stateChanged).until([&] { return tcp.isConnected(); }));
    ASSERT_TRUE(EventWait(20000).wakeOn(&server, &QTcpServer::newConnection).until([&] { return server.hasPendingConnections(); }));
    QTcpSocket *peer = server.nextPendingConnection();
    tcp.write("ping");
    EventWait(20000).wakeOn(peer, &QTcpSocket::readyRead).until([&] { return peer->bytesAvailable() >= 4; });
    EXPECT_EQ(peer->readAll(), QByteArray("ping"));
    peer->write("pong!");
    // Only four of the five bytes are taken, which leaves "!" for read(-1).
    EXPECT_EQ(readSome(tcp, 4), QByteArray("pong"));
    EXPECT_EQ(tcp.read(-1), QByteArray("!"));
    tcp.close();
    EXPECT_FALSE(tcp.isConnected());
    // A closed TCP link reports WrongProtocolOrState, where a closed serial port reports
    // PortNotOpen.
    EXPECT_EQ(errorNumber([&] { tcp.write("x"); }), HostError::WrongProtocolOrState);
    tcp.connectToHost(); // may connect again after a close
}

namespace {
using test::DriverInput;

// Qt's warnings while it lives.
struct Warnings {
    // Installs its handler and clears the shared list, so only messages from this lifetime count.
    Warnings() { previous_ = qInstallMessageHandler(&Warnings::handle); seen().clear(); }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static QStringList &seen()
    {
        // A function-local static, because the handler is a free function with no instance to
        // write to.
        static QStringList s;
        return s;
    }
    // Records every message type alike, not only warnings.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { seen() << text; }
    // Restored by the destructor.
    QtMessageHandler previous_;
};
} // namespace

TEST(SerialLink, FlushDropsWhatTheDriverHoldsToo)
{
    PtyLink pty;
    SerialLink serial;
    serial.setDevice(pty.slavePath());
    // Made before the open, so the test can ask how many bytes sit in the terminal driver's input
    // queue.
    const DriverInput driver(pty.slavePath());
    serial.open();
    pty.write("read by Qt");
    EXPECT_EQ(readSome(serial, 10).size(), 10);
    pty.write("in Qt's buffer");
    // These 14 bytes wait in Qt's buffer, unread.
    EventWait(10000).wakeOn(&serial, &Link::readyRead).until([&] { return serial.bytesAvailable() >= 14; });
    pty.write("still in the driver");
    // 19 is the length of "still in the driver", still held below Qt.
    ASSERT_TRUE(driver.holds(19));
    serial.flushInput();
    EXPECT_EQ(serial.bytesAvailable(), 0);
    // Runs the event loop for 100 ms so any bytes that survived the flush would surface.
    EventWait(100).until([] { return false; }); // whatever was still to come has come
    EXPECT_EQ(serial.bytesAvailable(), 0);
    pty.write("next");
    EXPECT_EQ(readSome(serial, 4), QByteArray("next"));
}

TEST(TcpLink, FlushDropsWhatTheSocketHoldsAndACloseReadsNothing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TcpLink tcp;
    tcp.setRemoteHost("127.0.0.1");
    tcp.setRemotePort(server.serverPort());
    tcp.connectToHost();
    ASSERT_TRUE(EventWait(20000).wakeOn(&tcp, &Link::stateChanged).until([&] { return tcp.isConnected(); }));
    ASSERT_TRUE(EventWait(20000).wakeOn(&server, &QTcpServer::newConnection).until([&] { return server.hasPendingConnections(); }));
    QTcpSocket *peer = server.nextPendingConnection();
    peer->write("in Qt's buffer");
    // Flushing pushes the bytes to the socket now rather than on a later loop turn.
    peer->flush();
    EventWait(10000).wakeOn(&tcp, &Link::readyRead).until([&] { return tcp.bytesAvailable() >= 14; });
    peer->write("still in the socket");
    peer->flush();
    // In the kernel's receive queue, which nothing reads meanwhile.
    auto *socket = tcp.findChild<QTcpSocket *>();
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(test::kernelHolds(int(socket->socketDescriptor()), 19));
    tcp.flushInput();
    EXPECT_EQ(tcp.bytesAvailable(), 0);
    EventWait(100).until([] { return false; });
    EXPECT_EQ(tcp.bytesAvailable(), 0);
    peer->write("next");
    peer->flush();
    EXPECT_EQ(readSome(tcp, 4), QByteArray("next"));

    // Installed just before the close, so only messages from the close are checked.
    Warnings warnings;
    tcp.close();
    EXPECT_TRUE(Warnings::seen().isEmpty()) << Warnings::seen().join('\n').toStdString();
}

TEST(MemoryLink, AStalledOutputWaitsUntilReleasedOrCleared)
{
    MemoryPipe pipe;
    pipe.a()->setOutputStalled(true);
    pipe.a()->write("held");
    // 4 is the length of "held", waiting on the stalled output.
    EXPECT_EQ(pipe.a()->bytesToWrite(), 4);
    EventWait(50).until([] { return false; });
    EXPECT_EQ(pipe.b()->bytesAvailable(), 0);
    // written() records only what actually went out, so it stays empty while stalled.
    EXPECT_EQ(pipe.a()->written(), QByteArray());
    pipe.a()->setOutputStalled(false);
    // Releasing the stall sends at once: nothing is pending right after.
    EXPECT_EQ(pipe.a()->bytesToWrite(), 0);
    EXPECT_EQ(readSome(*pipe.b(), 4), QByteArray("held"));

    pipe.a()->setOutputStalled(true);
    pipe.a()->write("dropped");
    pipe.b()->write("also dropped");
    // The input from b must have arrived at a, so the clearing below has input to drop as well as
    // output.
    EventWait(10000).wakeOn(pipe.a(), &Link::readyRead).until([&] { return pipe.a()->bytesAvailable() > 0; });
    pipe.a()->clearBuffers();
    EXPECT_EQ(pipe.a()->bytesToWrite(), 0);
    EXPECT_EQ(pipe.a()->bytesAvailable(), 0);
    pipe.a()->setOutputStalled(false);
    pipe.a()->write("next");
    EXPECT_EQ(readSome(*pipe.b(), 4), QByteArray("next"));
}

TEST(MemoryPortLink, OpensAgainAfterTheFarEndClosedItAndAnnouncesDataOnce)
{
    MemoryPipe pipe;
    MemoryPorts::publish("reopen", pipe.b());
    MemoryPortLink serial("reopen");
    serial.open();
    int closedSeen = 0;
    // Counts only the stateChanged emissions after which the link is closed.
    QObject::connect(&serial, &Link::stateChanged, [&] { closedSeen += serial.isOpen() ? 0 : 1; });
    pipe.b()->close();  // as a port error would
    EXPECT_FALSE(serial.isOpen());
    // The far end's close reached the port link as exactly one closed notification.
    EXPECT_EQ(closedSeen, 1);
    serial.open();
    ASSERT_TRUE(serial.isOpen());
    int announced = 0;
    QObject::connect(&serial, &Link::readyRead, [&] { ++announced; });
    pipe.a()->write("x");
    EXPECT_TRUE(EventWait(10000).until([&] { return announced > 0; }));
    // A further 50 ms with the loop running would reveal a second announcement.
    EventWait(50).until([] { return false; });
    EXPECT_EQ(announced, 1);
    // What waits to go out and what came in go with a clearing, through the port as on the line.
    pipe.b()->setOutputStalled(true);
    serial.write("held");
    EXPECT_EQ(serial.bytesToWrite(), 4);
    serial.clearBuffers();
    EXPECT_EQ(serial.bytesToWrite(), 0);
    EXPECT_EQ(serial.bytesAvailable(), 0);
    serial.close();
    // Withdrawn so the name does not stay published for later tests.
    MemoryPorts::withdraw("reopen");
}

TEST(SerialLink, ClearingDropsBothWaysAndThePortOpensAgainAfterAClose)
{
    PtyLink pty;
    SerialLink serial;
    serial.setDevice(pty.slavePath());
    const DriverInput driver(pty.slavePath());
    serial.open();
    pty.write("old input");
    // 9 is the length of "old input", held in the driver and not yet read.
    ASSERT_TRUE(driver.holds(9));
    serial.write("sent");
    EXPECT_EQ(readSome(pty, 4), QByteArray("sent"));
    // Output is drained first, so the clearing below drops only the old input.
    EXPECT_TRUE(EventWait(10000).until([&] { return serial.bytesToWrite() == 0; }));
    serial.clearBuffers();
    EXPECT_EQ(serial.bytesAvailable(), 0);
    EventWait(100).until([] { return false; });
    EXPECT_EQ(serial.bytesAvailable(), 0);
    serial.close();
    // Close then open must leave a working port, checked in both directions below.
    serial.open();
    pty.write("new");
    EXPECT_EQ(readSome(serial, 3), QByteArray("new"));
    serial.write("back");
    EXPECT_EQ(readSome(pty, 4), QByteArray("back"));
}

// Opening and closing the link and the project database, over each kind of link.
#include "KernelInput.h"
#include "LinkFixture.h"
#include "PtyLink.h"
#include "TcpPanelServer.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

using varnel::HostError;

// Replies over a pseudo-terminal or TCP go through the kernel, in as many passes of the event
// loop as it takes on a loaded machine: the waits for a connection and a reply that comes are
// bounds only a fault reaches. A wait a case expects to run out is short in that case alone,
// where nothing can come.
struct OpenClose : LinkFixture {
    static constexpr int kSoloUnFallo = 20000;
    OpenClose() { conf.setTiempos({kSoloUnFallo, kSoloUnFallo, kSoloUnFallo, kSoloUnFallo}); }
};

namespace {
bool readModel(linkor::VrConf &conf)
{
    QByteArray data;
    short length = 0;
    return conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 255, 0, 0, 0) && length == 42;
}
} // namespace

TEST_F(OpenClose, SerialOverAPseudoTerminal)
{
    varnel::PtyLink pty;
    varnel::sim::PanelSimulator ptyPanel;
    ptyPanel.attach(&pty);
    setPortDevice(kPort, pty.slavePath());

    conf.setConfOpen(true);
    EXPECT_TRUE(conf.ConfOpen());
    EXPECT_TRUE(conf.intercambio().BaseDatos().isOpen());
    EXPECT_TRUE(readModel(conf));
    EXPECT_EQ(ptyPanel.requestCount(), 1);
    // A second opening is refused by the port and leaves the link as it was.
    EXPECT_EQ(hostErrorNumber([&] { conf.setConfOpen(true); }), HostError::PortAlreadyOpen);
    EXPECT_TRUE(conf.ConfOpen());
    EXPECT_TRUE(readModel(conf));

    conf.setConfOpen(false);
    EXPECT_FALSE(conf.ConfOpen());
    EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
    conf.setConfOpen(false); // closing a closed link is harmless
}

TEST_F(OpenClose, TcpOnLoopback)
{
    varnel::sim::TcpPanelServer server(&panel);
    ASSERT_TRUE(server.listen());
    panel.detach();
    conf.setTcpIp(true);
    conf.setModem(true); // ignored over TCP
    conf.setIp("127.0.0.1");
    conf.setPort(server.port());
    conf.setConfOpen(true);
    EXPECT_FALSE(conf.ConfOpen()); // reports the serial port
    EXPECT_TRUE(conf.intercambio().BaseDatos().isOpen());
    EXPECT_TRUE(readModel(conf));
    EXPECT_TRUE(panel.modemInput().isEmpty());
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(wire().isEmpty()); // nothing went to the serial line
    conf.setConfOpen(false);
    EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
}

TEST_F(OpenClose, TcpWithoutAConnectionSendsNothingAndFails)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    conf.setTcpIp(true);
    conf.setIp("127.0.0.1");
    conf.setPort(closedPort);
    conf.setTiempos({400, 30, 50, 50}); // the connection wait runs out
    conf.setConfOpen(true);
    EXPECT_FALSE(readModel(conf));
    EXPECT_EQ(panel.requestCount(), 0);

    conf.setConfOpen(false);
    conf.setPort(0);
    EXPECT_EQ(hostErrorNumber([&] { conf.setConfOpen(true); }), HostError::InvalidArgument);
    EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
}

TEST_F(OpenClose, ModemDialsThenTalks)
{
    panel.setModem(true, &pipe);
    conf.setModem(true);
    conf.setSeqAT("ATDT");
    conf.setTelefono("0,(91) 555-12 34");
    conf.setConfOpen(true);
    EXPECT_TRUE(conf.ConfOpen());
    EXPECT_TRUE(wire().startsWith("ATDT0,(91) 555-12 34\r"));
    // The modem's CONNECT text waits in the input and is flushed by the first exchange.
    EXPECT_TRUE(readModel(conf));
}

TEST_F(OpenClose, ModemWithoutCarrierClosesThePortButKeepsTheDatabase)
{
    panel.setModem(true, &pipe);
    panel.setSilent(true);
    conf.setModem(true);
    conf.setSeqAT("ATDT");
    conf.setTelefono("112");
    conf.setTiempos({30, 300, 50, 50}); // the carrier wait runs out
    panel.detach(); // nobody answers the dial
    conf.setConfOpen(true);
    EXPECT_FALSE(conf.ConfOpen());
    EXPECT_TRUE(conf.intercambio().BaseDatos().isOpen());
    EXPECT_EQ(wire(), QByteArray("ATDT112\r"));
}

TEST_F(OpenClose, ModemTextsThatAreNotDialTextsAreRefusedBeforeTheLineOpens)
{
    conf.setModem(true);
    struct Case { QString prefix, number; };
    const Case cases[] = {
        {"ATDT", "555\r+++ATH"}, {"ATDT", "12;34"}, {"ATDT", "12\n"}, {"ATDT", "12w3"}, {"ATDT", QString::fromUtf8("12é")},
        {"AT\rDT", "12"}, {"AT\x01", "12"}, {QString::fromUtf8("ATDTé"), "12"},
    };
    for (const Case &c : cases) {
        conf.setSeqAT(c.prefix);
        conf.setTelefono(c.number);
        EXPECT_EQ(hostErrorNumber([&] { conf.setConfOpen(true); }), HostError::InvalidPropertyValue)
            << c.prefix.toStdString() << "|" << c.number.toStdString();
        EXPECT_FALSE(conf.ConfOpen());
        EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
    }
    EXPECT_TRUE(wire().isEmpty());
    // The same texts are harmless without a modem.
    conf.setModem(false);
    conf.setConfOpen(true);
    EXPECT_TRUE(conf.ConfOpen());
}

TEST_F(OpenClose, MissingOrDamagedDatabaseClosesWhatTheOpeningOpened)
{
    const QString missing = dir.path() + "/nothere.vr7";
    const QString damaged = dir.path() + "/damaged.vr7";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, '\x7f'));
    }
    for (const auto &[path, number] : {std::pair{missing, HostError::CannotOpenDatabase},
                                       std::pair{damaged, HostError::NotADatabase},
                                       std::pair{QString(), HostError::CannotOpenDatabase}}) {
        conf.setDataBase(path);
        conf.setTcpIp(false);
        EXPECT_EQ(hostErrorNumber([&] { conf.setConfOpen(true); }), number) << path.toStdString();
        EXPECT_FALSE(conf.ConfOpen());
        EXPECT_FALSE(QFile::exists(missing));

        varnel::sim::TcpPanelServer server(&panel);
        ASSERT_TRUE(server.listen());
        conf.setTcpIp(true);
        conf.setIp("127.0.0.1");
        conf.setPort(server.port());
        EXPECT_EQ(hostErrorNumber([&] { conf.setConfOpen(true); }), number);
        // The connection this opening started is gone: a new opening may start one.
        conf.setDataBase(database);
        conf.setConfOpen(true);
        EXPECT_TRUE(readModel(conf));
        conf.setConfOpen(false);
    }
}

TEST_F(OpenClose, PortThatCannotBeOpenedLeavesTheDatabaseClosed)
{
    setPortDevice(kPort, dir.path() + "/no-such-tty");
    EXPECT_EQ(hostErrorNumber([&] { conf.setConfOpen(true); }), HostError::InvalidPortNumber);
    EXPECT_FALSE(conf.ConfOpen());
    EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
}

TEST_F(OpenClose, AReplyWaitingInTheDriverOrTheSocketIsNotTakenForTheNextOne)
{
    // A complete, well-formed reply with other records, under the request's own number.
    QByteArray records(40, 'S');
    const std::uint16_t crc =
        comunicaciones::Crc16Buffer(0, std::span(reinterpret_cast<const std::uint8_t *>(records.constData()), 40));
    const QByteArray stale =
        varnel::sim::replyHeader(30, 1, 42, comunicaciones::kLeer, 1) + records + char(crc & 0xFF) + char(crc >> 8);
    const QByteArray text(varnel::sim::PanelSimulator::kDefaultModelText);
    auto modelo = [&] {
        QByteArray data;
        short length = 0;
        return conf.intercambio().LeerBloque(1, data, length, 255, 0, 0, 0) ? data.left(text.size()) : QByteArray();
    };

    varnel::PtyLink pty;
    varnel::sim::PanelSimulator ptyPanel;
    ptyPanel.attach(&pty);
    setPortDevice(kPort, pty.slavePath());
    const varnel::test::DriverInput driver(pty.slavePath());
    conf.setConfOpen(true);
    pty.write(stale);
    ASSERT_TRUE(driver.holds(int(stale.size()))); // in the serial driver; nothing has read it
    EXPECT_EQ(modelo(), text);
    EXPECT_EQ(ptyPanel.requestCount(), 1);
    conf.setConfOpen(false);

    varnel::sim::TcpPanelServer server(&panel);
    ASSERT_TRUE(server.listen());
    panel.detach();
    conf.setTcpIp(true);
    conf.setIp("127.0.0.1");
    conf.setPort(server.port());
    conf.setConfOpen(true);
    ASSERT_EQ(modelo(), text);
    panel.send(stale);
    // In the socket; nothing has read it.
    auto *socket = conf.intercambio().link() ? conf.intercambio().link()->findChild<QTcpSocket *>() : nullptr;
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(varnel::test::kernelHolds(int(socket->socketDescriptor()), int(stale.size())));
    EXPECT_EQ(modelo(), text);
    EXPECT_EQ(panel.requestCount(), 2);
}

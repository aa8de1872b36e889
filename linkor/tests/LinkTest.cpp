// Exchanges of the control against the panel simulator: bytes on the wire, retries,
// faults and sequence numbers.
#include "EventWait.h"
#include "Intercambio.h"
#include "LinkFixture.h"

#include <QLoggingCategory>

using namespace comunicaciones;
using varnel::sim::Fault;

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so the expected frames below can
// be written with spaces between bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A write block of zone texts, framed as the section methods frame it.
struct WriteBlock {
    Cabecera header{};
    Bloque block;
    // Counts only the bytes that go on the wire: the 8-byte prefix, the text and the two CRC
    // bytes. The rest of the 256-byte block stays zero and is never sent.
    short length = 0;
};

// Builds a write block the way the section methods build one, and takes the control's next
// sequence number for its header. Each call therefore advances the sequence, even if the block is
// never sent.
WriteBlock zoneBlock(linkor::VrConf &conf, const QByteArray &text)
{
    WriteBlock w;
    // A 20-character zone text gives 8 + 20 + 2 = 30, which is the 0x1E seen in byte 4 of the
    // header in the write test.
    w.length = static_cast<short>(8 + text.size() + 2);
    w.block.assign(256, 0);
    // These four values are the address that the write test later reads back with panel.block({1,
    // 0, 0, 0}).
    PrefijoBloque(w.block, 1, 0, 0, 0);
    for (int i = 0; i < text.size(); ++i)
        w.block[8 + i] = static_cast<std::uint8_t>(text[i]);
    // The CRC is added only after the text is in place; length already counts its two bytes.
    AnadirCrcBloque(w.block, w.length);
    CrearCabecera(w.header, kOrigenPC, conf.DirCentral(), w.length, kEscribir, conf.intercambio().SiguienteSecuencia());
    return w;
}

// Byte 7 of a header is the sequence. The cast to uint8_t keeps values above 127 from turning
// negative through a signed char.
int sequenceOf(const varnel::sim::ReceivedFrame &f)
{
    return static_cast<std::uint8_t>(f.header[7]);
}
} // namespace

using Exchanges = LinkFixture;

TEST_F(Exchanges, ModelReadRequestGoesOutAsGivenAndItsReplyComesBack)
{
    conf.setConfOpen(true);
    QByteArray data;
    short length = -1;
    ASSERT_TRUE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    // Twenty bytes go out: the 10-byte header and 10 bytes of request data. Byte 7 is 01 because
    // this is the first sequence after opening. The later hand-written replies wait for exactly
    // these 20 bytes.
    EXPECT_EQ(wire(), hex("A5 53 01 1E 0A 1A 97 01 44 0F FF 00 00 00 00 00 00 00 4F 94"));
    EXPECT_EQ(length, 42);
    const QByteArray text(varnel::sim::PanelSimulator::kDefaultModelText);
    EXPECT_EQ(data.left(text.size()), text);
    // The 42 bytes handed back still carry their own CRC, and it checks over the whole announced
    // length.
    EXPECT_TRUE(ComprobarBloque(std::span(reinterpret_cast<const std::uint8_t *>(data.constData()), 42), 42));
}

TEST_F(Exchanges, WriteBlockGoesOutAsFramedAndIsStored)
{
    conf.setConfOpen(true);
    const QByteArray text = "Planta baja         ";
    const WriteBlock w = zoneBlock(conf, text);
    ASSERT_TRUE(conf.intercambio().EscribirBloque(w.header, w.block, w.length));
    // The wire must hold the 10-byte header followed by exactly w.length block bytes, not the
    // whole 256-byte buffer.
    QByteArray expected(reinterpret_cast<const char *>(w.header.data()), 10);
    for (int i = 0; i < w.length; ++i)
        expected += char(w.block[i]);
    EXPECT_EQ(wire(), expected);
    // Byte 4 is the length, 30, and byte 6 is 0x96 where the read request had 0x97. Byte 6 is the
    // command byte, as the model 701 test checks.
    EXPECT_EQ(wire().left(8), hex("A5 53 01 1E 1E 1A 96 01"));
    EXPECT_EQ(panel.block({1, 0, 0, 0}), text);
}

TEST_F(Exchanges, ReadRetriesSilenceUpToFourSends)
{
    conf.setConfOpen(true);
    // With n silent answers queued, the read succeeds on send n + 1 while n < 4. For example, n =
    // 2 succeeds on the third send, and n = 4 fails after four sends.
    for (int silent = 0; silent <= 4; ++silent) {
        panel.clearLog();
        panel.queueFaults(QList<Fault>(silent, Fault::Silent));
        QByteArray data("untouched");
        short length = -7;
        const bool ok = conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 1, 0, 9, 0);
        EXPECT_EQ(ok, silent < 4) << silent;
        EXPECT_EQ(panel.requestCount(), std::min(silent + 1, 4)) << silent;
        if (!ok) {
            // A failed read leaves both outputs exactly as the caller passed them.
            EXPECT_EQ(data, QByteArray("untouched"));
            EXPECT_EQ(length, -7);
        }
        // Every attempt carries the same sequence number and the same request.
        for (const auto &f : panel.received())
            EXPECT_EQ(f.header + f.data, panel.received().first().header + panel.received().first().data);
    }
}

TEST_F(Exchanges, WriteResendsTheSameHeaderAndFailsAfterFourSends)
{
    conf.setConfOpen(true);
    for (int silent = 0; silent <= 4; ++silent) {
        panel.clearLog();
        panel.queueFaults(QList<Fault>(silent, Fault::Silent));
        const WriteBlock w = zoneBlock(conf, "Zona                ");
        EXPECT_EQ(conf.intercambio().EscribirBloque(w.header, w.block, w.length), silent < 4) << silent;
        ASSERT_EQ(panel.requestCount(), std::min(silent + 1, 4));
        // Each resend repeats the header byte for byte, including its sequence number.
        for (const auto &f : panel.received())
            EXPECT_EQ(f.header, QByteArray(reinterpret_cast<const char *>(w.header.data()), 10));
    }
}

TEST_F(Exchanges, EachFaultCostsOneAttempt)
{
    conf.setConfOpen(true);
    struct Case { Fault fault; bool onRead, onWrite; };
    // An empty reply is a good acknowledgement for a write, so it costs a write nothing.
    const Case cases[] = {
        {Fault::Silent, true, true},          {Fault::CorruptHeaderCrc, true, true},
        {Fault::CorruptDataCrc, true, false}, {Fault::ShortData, true, false},
        {Fault::EmptyReply, true, false},     {Fault::JunkBefore, true, true},
    };
    for (const Case &c : cases) {
        panel.clearLog();
        panel.queueFaults({c.fault});
        QByteArray data;
        short length = 0;
        EXPECT_TRUE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 255, 0, 0, 0));
        // Every listed fault costs a read exactly one extra send.
        EXPECT_EQ(panel.requestCount(), c.onRead ? 2 : 1) << int(c.fault);
        EXPECT_EQ(length, 42);

        panel.clearLog();
        panel.queueFaults({c.fault});
        const WriteBlock w = zoneBlock(conf, "x");
        EXPECT_TRUE(conf.intercambio().EscribirBloque(w.header, w.block, w.length));
        EXPECT_EQ(panel.requestCount(), c.onWrite ? 2 : 1) << int(c.fault);
    }
    // Four faults of any kind in a row fail the exchange.
    panel.clearLog();
    // A mix of four different faults uses up all four attempts, the same as four of one kind.
    panel.queueFaults({Fault::CorruptDataCrc, Fault::ShortData, Fault::JunkBefore, Fault::CorruptHeaderCrc});
    QByteArray data;
    short length = 0;
    EXPECT_FALSE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    EXPECT_EQ(panel.requestCount(), 4);
}

TEST_F(Exchanges, EmptyReplyMovesToARandomSequence)
{
    conf.setConfOpen(true);
    panel.queueFaults({Fault::EmptyReply});
    QByteArray data;
    short length = 0;
    ASSERT_TRUE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    ASSERT_EQ(panel.requestCount(), 2);
    // The first attempt uses sequence 1, the first after opening.
    EXPECT_EQ(sequenceOf(panel.received()[0]), 1);
    const int fresh = sequenceOf(panel.received()[1]);
    EXPECT_GE(fresh, 1);
    // The fresh number is drawn in the same range of 1 to 251 that NuevaSecuencia keeps.
    EXPECT_LE(fresh, 251);
    EXPECT_EQ(conf.intercambio().Secuencia(), fresh);
    ASSERT_TRUE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    // Numbering carries on from the fresh value instead of going back to the old one.
    EXPECT_EQ(sequenceOf(panel.received()[2]), fresh + 1);
}

TEST_F(Exchanges, SequenceRunsFromOneTo255AndWraps)
{
    conf.setConfOpen(true);
    for (int i = 1; i <= 255; ++i)
        ASSERT_EQ(conf.intercambio().SiguienteSecuencia(), i);
    EXPECT_EQ(conf.intercambio().SiguienteSecuencia(), 1);
    for (int i = 0; i < 1000; ++i) {
        const short s = conf.intercambio().NuevaSecuencia();
        ASSERT_GE(s, 1);
        ASSERT_LE(s, 251);
    }
    // Reopening starts again at 1.
    conf.setConfOpen(false);
    // Closing and opening again resets the counter, so the next number is 1.
    conf.setConfOpen(true);
    EXPECT_EQ(conf.intercambio().SiguienteSecuencia(), 1);
}

TEST_F(Exchanges, Model701ReadsWithItsOwnCommand)
{
    // The local subclass makes setModelo public, so the test can switch conf to model 701 through
    // a cast.
    struct Model701 : linkor::VrConf {
        using VrConf::setModelo;
    };
    conf.setConfOpen(true);
    static_cast<Model701 &>(conf).setModelo(701, 2.16);
    QByteArray data;
    short length = 0;
    ASSERT_TRUE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 1, 0, 9, 0));
    // Only the command byte of the last request is checked against the 701 read command.
    EXPECT_EQ(static_cast<std::uint8_t>(panel.received().last().header[6]), kLeer701);
}

// Byte-level replies the simulator has no fault for: the test answers by hand.
TEST_F(Exchanges, ReplyLengthEdges)
{
    // With the simulator detached, each reply below is written by hand onto the other end of the
    // pipe.
    panel.detach();
    conf.setConfOpen(true);
    struct Case { const char *name; QByteArray reply; bool ok; short length; int dataSize; };
    // Three data bytes plus two CRC bytes make the five bytes that header(5) announces.
    const QByteArray data5 = hex("01 02 03");
    QByteArray withCrc = data5;
    const std::uint16_t crc = Crc16Buffer(0, std::span(reinterpret_cast<const std::uint8_t *>(data5.constData()), 3));
    // The CRC is appended low byte first.
    withCrc += char(crc & 0xFF);
    withCrc += char(crc >> 8);
    // The last argument is the reply's sequence. It is 1 to match the fixed sequence passed to
    // LeerBloque below.
    auto header = [](int l) { return varnel::sim::replyHeader(30, 1, l, kLeer, 1); };
    const Case cases[] = {
        {"L=0 followed by bytes", header(0) + "zz", true, 0, 2},
        {"more bytes than announced", header(5) + withCrc + "tail", true, 5, 9},
        {"announces one byte", header(1) + QByteArray(1, 0), false, 0, 0},
        {"fewer bytes than announced", header(5) + withCrc.left(4), false, 0, 0},
    };
    for (const Case &c : cases) {
        int answered = 0;
        auto connection = QObject::connect(pipe.a(), &varnel::Link::readyRead, [&] {
            // Waits until the whole 20-byte read request has arrived, so each attempt is answered
            // once.
            if (pipe.a()->bytesAvailable() < 20)
                return;
            // Draining the request keeps a later attempt from being answered early with leftover
            // bytes.
            pipe.a()->readAll();
            ++answered;
            pipe.a()->write(c.reply);
        });
        QByteArray data;
        short length = -1;
        EXPECT_EQ(conf.intercambio().LeerBloque(1, data, length, 1, 0, 0, 0), c.ok) << c.name;
        // A rejected reply is answered on each of the four attempts. An accepted one ends the
        // exchange after the first.
        EXPECT_EQ(answered, c.ok ? 1 : 4) << c.name;
        if (c.ok) {
            EXPECT_EQ(length, c.length) << c.name;
            // Bytes after the announced length are kept in data. For example, header(5) followed
            // by five bytes and "tail" gives a size of 9, while length stays 5.
            EXPECT_EQ(data.size(), c.dataSize) << c.name;
        }
        // The handler captures the loop's case by reference, so it is disconnected before the next
        // case.
        QObject::disconnect(connection);
    }
}

TEST_F(Exchanges, OutOfByteValueSendsNothingOfItsBlock)
{
    conf.setConfOpen(true);
    WriteBlock w = zoneBlock(conf, "abc");
    // Byte 9 is the second text byte. A value of 300 cannot fit in one wire byte.
    w.block[9] = 300;
    EXPECT_EQ(hostErrorNumber([&] { conf.intercambio().EscribirBloque(w.header, w.block, w.length); }),
              varnel::HostError::Overflow);
    // The overflow is caught before anything is written, so the wire stays empty rather than
    // carrying a partial block.
    EXPECT_TRUE(wire().isEmpty());
    conf.setDirCentral(256);
    QByteArray data;
    short length = 0;
    // A central address of 256 is refused in the same way before a read request goes out.
    EXPECT_EQ(hostErrorNumber([&] { conf.intercambio().LeerBloque(1, data, length, 1, 0, 0, 0); }), varnel::HostError::Overflow);
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(Exchanges, CallsDuringAWaitAreRefusedAndACloseWaitsForItsEnd)
{
    conf.setConfOpen(true);
    // A silent panel keeps the control inside its wait until all attempts time out.
    panel.setSilent(true);
    int refusedPut = 0, refusedRead = 0;
    // From the event loop of the wait, once the request is out and its reply awaited: in the
    // pass that brings the request to the panel, before the wait can have run out however
    // slowly the loop turns.
    QObject::connect(&panel, &varnel::sim::PanelSimulator::frameReceived, &panel, [&] {
        refusedPut = hostErrorNumber([&] { conf.setDirCentral(5); });
        QByteArray d;
        short l;
        refusedRead = hostErrorNumber([&] { conf.intercambio().LeerBloque(1, d, l, 1, 0, 0, 0); });
        // The close is only recorded here. The link stays open until the wait returns.
        conf.setConfOpen(false); // taken up when the wait ends
        EXPECT_TRUE(conf.ConfOpen());
    }, Qt::SingleShotConnection);
    QByteArray data;
    short length = 0;
    EXPECT_FALSE(conf.intercambio().LeerBloque(conf.intercambio().SiguienteSecuencia(), data, length, 1, 0, 0, 0));
    EXPECT_EQ(refusedPut, varnel::HostError::Busy);
    EXPECT_EQ(refusedRead, varnel::HostError::Busy);
    // The refused setter left the central address unchanged.
    EXPECT_EQ(conf.DirCentral(), 1);
    EXPECT_FALSE(conf.ConfOpen());
    // Once the wait ends, the close goes through completely, and the project database is no longer
    // valid.
    EXPECT_FALSE(conf.intercambio().BaseDatos().isValid());
    EXPECT_EQ(panel.requestCount(), 1); // no attempt after the close
}

TEST_F(Exchanges, PortThatIsNoLongerOpenRaisesItsError)
{
    // Only a close asked for during a wait ends an exchange quietly; a port that went away
    // before the exchange reaches the host as the port's own error.
    conf.setConfOpen(true);
    // Closing the link directly, rather than through setConfOpen, is what makes a port that went
    // away.
    conf.intercambio().link()->close();
    QByteArray data;
    short length = 0;
    EXPECT_EQ(hostErrorNumber([&] { conf.intercambio().LeerBloque(1, data, length, 1, 0, 0, 0); }),
              varnel::HostError::PortNotOpen);
    const WriteBlock w = zoneBlock(conf, "x");
    EXPECT_EQ(hostErrorNumber([&] { conf.intercambio().EscribirBloque(w.header, w.block, w.length); }),
              varnel::HostError::PortNotOpen);
}

TEST_F(Exchanges, ProgressHandlerCanCancelAndMayNotCallBack)
{
    int calls = 0;
    QObject::connect(&conf, &linkor::VrConf::Paquetes, [&](short min, short max, short valor, bool &cancel) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 10);
        ++calls;
        // The handler's cancel flag is what RaisePaquetes returns. Values 1 and 3 give false and
        // then true.
        cancel = valor >= 3;
        // Setting a property from inside the progress handler is refused as Busy.
        EXPECT_EQ(hostErrorNumber([&] { conf.setTcpIp(true); }), varnel::HostError::Busy);
    });
    EXPECT_FALSE(conf.intercambio().RaisePaquetes(0, 10, 1));
    EXPECT_TRUE(conf.intercambio().RaisePaquetes(0, 10, 3));
    EXPECT_EQ(calls, 2);
    // The refused setTcpIp left the setting off.
    EXPECT_FALSE(conf.TcpIp());
}

// ---- why an exchange failed ---------------------------------------------------------------

TEST_F(Exchanges, AFailedExchangeKeepsItsCause)
{
    using linkor::Fallo;
    conf.setConfOpen(true);
    linkor::Intercambio &x = conf.intercambio();
    struct Case { Fault fault; Fallo read, write; };
    // An empty reply is a good acknowledgement for a write.
    const Case cases[] = {
        {Fault::Silent, Fallo::SinRespuesta, Fallo::SinRespuesta},
        {Fault::CorruptHeaderCrc, Fallo::CrcCabecera, Fallo::CrcCabecera},
        {Fault::CorruptDataCrc, Fallo::CrcDatos, Fallo::Ninguno},
        {Fault::ShortData, Fallo::DatosCortos, Fallo::Ninguno},
        {Fault::EmptyReply, Fallo::DatosCortos, Fallo::Ninguno},
    };
    for (const Case &c : cases) {
        // Four faults of the same kind make every read attempt fail, so the last cause is that
        // fault's cause.
        panel.queueFaults(QList<Fault>(4, c.fault));
        QByteArray data;
        short length = 0;
        EXPECT_FALSE(x.LeerBloque(x.SiguienteSecuencia(), data, length, 255, 0, 0, 0)) << int(c.fault);
        // textoFallo is only used to make a failure message readable.
        EXPECT_EQ(x.ultimoFallo(), c.read) << int(c.fault) << " " << linkor::textoFallo(x.ultimoFallo());

        // A write that takes the fault as a good reply uses up only one queued fault. Queuing four
        // would leave three to spoil the next case's read.
        panel.queueFaults(QList<Fault>(c.write == Fallo::Ninguno ? 1 : 4, c.fault));
        const WriteBlock w = zoneBlock(conf, "x");
        EXPECT_EQ(x.EscribirBloque(w.header, w.block, w.length), c.write == Fallo::Ninguno) << int(c.fault);
        EXPECT_EQ(x.ultimoFallo(), c.write) << int(c.fault) << " " << linkor::textoFallo(x.ultimoFallo());
    }
    // A success clears the cause.
    QByteArray data;
    short length = 0;
    EXPECT_TRUE(x.LeerBloque(x.SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    // A successful exchange resets the cause to Ninguno.
    EXPECT_EQ(x.ultimoFallo(), Fallo::Ninguno);

    // On an echoing link, frames that answer other requests and nothing else.
    panel.detach();
    int answered = 0;
    auto connection = QObject::connect(pipe.a(), &varnel::Link::readyRead, [&] {
        if (pipe.a()->bytesAvailable() < 20)
            return;
        // The sequence is read from byte 7 of the request, and the reply carries that value plus
        // 100. It never matches, so every reply answers some other request.
        const int sequence = static_cast<std::uint8_t>(pipe.a()->readAll().at(7));
        ++answered;
        pipe.a()->write(varnel::sim::replyHeader(30, 1, 0, kLeer, (sequence + 100) % 256));
    });
    EXPECT_FALSE(x.LeerBloque(x.SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    EXPECT_EQ(answered, 4);
    // Four replies with a foreign sequence give TramaVieja rather than a CRC or length cause.
    EXPECT_EQ(x.ultimoFallo(), Fallo::TramaVieja);
    QObject::disconnect(connection);

    // The host closed the link during the wait; a port that went away.
    QObject::connect(pipe.a(), &varnel::Link::readyRead, pipe.a(), [&] { conf.setConfOpen(false); },
                     Qt::SingleShotConnection);
    EXPECT_FALSE(x.LeerBloque(x.SiguienteSecuencia(), data, length, 255, 0, 0, 0));
    EXPECT_EQ(x.ultimoFallo(), Fallo::EnlaceCerrado);
    conf.setConfOpen(true);
    x.link()->close();
    // A link closed before the exchange raises PortNotOpen, and the recorded cause is ErrorPuerto.
    EXPECT_EQ(hostErrorNumber([&] { x.LeerBloque(1, data, length, 1, 0, 0, 0); }), varnel::HostError::PortNotOpen);
    EXPECT_EQ(x.ultimoFallo(), Fallo::ErrorPuerto);
}

TEST_F(Exchanges, TheLinkCategoryLogsEveryFrameInHex)
{
    // The list is static because qInstallMessageHandler takes a plain function pointer, so the
    // lambda cannot capture.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
        if (QLatin1String(context.category) == QLatin1String("varnel.link"))
            lines << text;
    });
    QLoggingCategory::setFilterRules(QStringLiteral("varnel.link.debug=true"));
    conf.setConfOpen(true);
    // Two faults are queued, so the first block written by CargarZonas fails twice before it
    // succeeds. That gives two failure causes to find in the log.
    panel.queueFaults({Fault::Silent, Fault::CorruptHeaderCrc});
    const bool sent = conf.CargarZonas();
    // Turning the rules back off is what the second CargarZonas call checks: it must log nothing.
    QLoggingCategory::setFilterRules(QString());
    const QStringList logged = lines;
    lines.clear();
    const bool again = conf.CargarZonas(); // nothing is written while the category is off
    // The previous handler is put back before any assertion, so a failing check cannot leave the
    // capture handler installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(again);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();

    // The first block's header, as it went on the wire, and the causes of its two failed attempts.
    const QByteArray header = wire().left(10).toHex(' ');
    // This block announces a length of 0xD2, which is 210, and carries the same command byte 0x96
    // as the zone write block.
    ASSERT_TRUE(header.startsWith("a5 53 01 1e d2 1a 96 01"));
    const QString all = logged.join(u'\n');
    // The log writes frames as lowercase hex with spaces, the same form that toHex(' ') gives.
    EXPECT_TRUE(all.contains(QStringLiteral("sent ") + QString::fromLatin1(header))) << all.left(2000).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("failed: no reply")));
    EXPECT_TRUE(all.contains(QStringLiteral("failed: header CRC")));
    EXPECT_TRUE(all.contains(QStringLiteral("received header a5 ")));
}

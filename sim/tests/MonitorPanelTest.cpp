// The monitoring panel against the delivered protocol library: a small PC side feeds every byte
// to its receiver and answers with frames of its reply builder.
#include "EventWait.h"
#include "LinkFactory.h"
#include "MemoryLink.h"
#include "MonitorPanel.h"
#include "ProtocolLibrary.h"
#include "PtyLink.h"
#include "comunicaciones.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace varnel;
using namespace varnel::sim;

namespace {

// A null reply, from a command the library refuses, gives an empty array, which writes nothing.
QByteArray bytesOf(const ReplyBuffer *reply)
{
    return reply ? QByteArray(reinterpret_cast<const char *>(reply->bytes), qsizetype(reply->count)) : QByteArray();
}

// The PC's side of the link, as small as a test can have it.
class PcSide : public QObject {
public:
    // This is the own address given to RXDecoder. Frames for any other destination are dropped,
    // which the destination case below relies on.
    static constexpr int kOwnAddress = 0;

    explicit PcSide(Link *link) : link_(link)
    {
        // Every byte read is decoded in turn, so replies split across reads still decode.
        connect(link, &Link::readyRead, this, [this] {
            for (char c : link_->readAll())
                take(static_cast<std::uint8_t>(c));
        });
    }

    // The reply to a panel message; the default answers as a monitor with its view closed.
    std::function<QByteArray(const DecodedFrame &)> reply = [](const DecodedFrame &f) {
        // The reply echoes the message's sequence and goes to its source. Only an autosearch gets
        // the autosearch answer; every other message gets an acknowledgement.
        const int command = f.subCode == PanelMessageAutosearch ? LinkAutosearchAnswer : LinkAcknowledge;
        return bytesOf(::TXDecoder(0, kOwnAddress, f.source, command, f.sequence, 0, 0));
    };
    // Each message counts this down. While it is above zero the message is recorded but not
    // answered, which makes the panel send it again.
    int ignoreMessages = 0;           // messages left unanswered first
    bool answerCommands = false;      // answer function-27 frames too (which no monitor should)

    QList<int> results;               // every result but "byte taken"
    QList<DecodedFrame> messages;     // function 26, in order, repeats included
    QList<DecodedFrame> commands;     // function 27

private:
    void take(std::uint8_t byte)
    {
        const DecodedFrame f = ::RXDecoder(byte, kOwnAddress, 0);
        // Bytes that only advance the decoder are not recorded, so results holds one entry per
        // finished frame or error.
        if (f.result == DecodeByteTaken)
            return;
        results.append(f.result);
        // A display command is recorded and is answered only when answerCommands is set. It then
        // reaches the message check below, which returns for it.
        if (f.result == FunctionDisplayCommand) {
            commands.append(f);
            if (answerCommands)
                link_->write(reply(f));
        }
        if (f.result != FunctionPanelMessage)
            return;
        messages.append(f);
        // An ignored message still stays in messages, so messages counts every send, repeats
        // included.
        if (ignoreMessages > 0) {
            --ignoreMessages;
            return;
        }
        link_->write(reply(f));
    }

    Link *link_;
};

// pipe is declared first so that pipe.a() exists when pc connects to it. The 150 ms reply timeout
// keeps the retry tests short.
struct OverMemory {
    MemoryPipe pipe;
    MonitorPanel panel;
    PcSide pc{pipe.a()};
    OverMemory()
    {
        panel.attach(pipe.b());
        panel.setReplyTimeout(150);
    }
};

::sim::PanelEvent alarmEvent()
{
    ::sim::PanelEvent e;
    // Each field is read back from the decoded alarm. The two texts arrive joined in text1 with
    // nothing between them.
    e.panel = 1;
    e.loop = 2;
    e.zone = 9;
    e.address = 17;
    e.hour = 14;
    e.minute = 35;
    e.detail = 88;
    e.zoneText = "ZONE 9 WAREHOUSE";
    e.pointText = "DETECTOR 2.17";
    return e;
}

// A frame of any function, with a data part when `data` is not empty.
QByteArray pcFrame(int destination, int source, int function, int command, int sequence,
                   const QByteArray &data = {})
{
    // The head order is destination, source, sequence. Any function and command can be built,
    // including frames TXDecoder refuses, so the wrong-reply cases can send them.
    const ::sim::FrameHead head{std::uint8_t(destination), std::uint8_t(source), std::uint8_t(sequence)};
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    // Empty data gives a header-only frame; otherwise a data part follows the header.
    const ::sim::Frame f = data.isEmpty() ? ::sim::headerFrame(head, std::uint8_t(function), std::uint8_t(command))
                                          : ::sim::dataFrame(head, std::uint8_t(function), std::uint8_t(command), bytes);
    return QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
}

} // namespace

TEST(MonitorPanel, AnEventGoesOutWholeAndItsCheckedReplyIsRecorded)
{
    OverMemory m;
    // The panel numbers frames from 41, so the second exchange uses 42.
    m.panel.setNextSequence(41);
    const MonitorExchange first = m.panel.exchange(m.panel.event(PanelMessageAlarm, alarmEvent()));
    const MonitorExchange second = m.panel.exchange(m.panel.displayLines("LINE ONE", "LINE TWO"));

    EXPECT_TRUE(first.ok()) << first.faults;
    EXPECT_EQ(first.attempts, 1);
    EXPECT_EQ(first.reply.command, LinkAcknowledge);
    EXPECT_EQ(first.reply.sequence, 41);
    EXPECT_EQ(first.reply.destination, 1);
    // The recorded reply bytes equal the library's own acknowledgement to destination 1 with
    // sequence 41.
    EXPECT_EQ(first.reply.bytes, bytesOf(::TXDecoder(0, 0, 1, 0, 41, 0, 0)));
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(second.reply.sequence, 42);
    EXPECT_EQ(m.panel.exchanges().size(), 2);
    EXPECT_TRUE(m.panel.unsolicited().isEmpty());

    ASSERT_EQ(m.pc.messages.size(), 2);
    const DecodedFrame &alarm = m.pc.messages[0];
    EXPECT_EQ(alarm.subCode, PanelMessageAlarm);
    // Events go to 0xFF from the panel's source 1.
    EXPECT_EQ(alarm.destination, 0xFF);
    EXPECT_EQ(alarm.source, 1);
    EXPECT_EQ(alarm.sequence, 41);
    EXPECT_EQ(alarm.panel, 1);
    EXPECT_EQ(alarm.loop, 2);
    EXPECT_EQ(alarm.zone, 9);
    EXPECT_EQ(alarm.address, 17);
    EXPECT_EQ(alarm.hour, 14);
    EXPECT_EQ(alarm.minute, 35);
    EXPECT_EQ(alarm.detail, 88);
    EXPECT_STREQ(alarm.text1, "ZONE 9 WAREHOUSEDETECTOR 2.17");
    EXPECT_STREQ(m.pc.messages[1].text1, "LINE ONE");
    EXPECT_STREQ(m.pc.messages[1].text2, "LINE TWO");
}

TEST(MonitorPanel, WithoutAReplyTheSameFrameGoesAgainUntilTheAttemptsRunOut)
{
    OverMemory m;
    // The first send goes unanswered, so after the 150 ms timeout the same frame goes again and is
    // answered. That makes two attempts with the sequence unchanged.
    m.pc.ignoreMessages = 1;
    const MonitorExchange late = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
    EXPECT_TRUE(late.ok());
    EXPECT_EQ(late.attempts, 2);
    ASSERT_EQ(m.pc.messages.size(), 2);
    EXPECT_EQ(m.pc.messages[0].sequence, m.pc.messages[1].sequence);

    // Unanswered at every attempt: the time-out only has to pass, however short.
    m.pc.ignoreMessages = 100;
    // This gives three attempts at 20 ms each; the two earlier messages plus three sends make
    // five.
    m.panel.setMaxAttempts(3);
    m.panel.setReplyTimeout(20);
    const QByteArray frame = m.panel.panelTexts({"A", "B", "C", "D"});
    const MonitorExchange lost = m.panel.exchange(frame);
    EXPECT_FALSE(lost.answered);
    EXPECT_FALSE(lost.ok());
    EXPECT_EQ(lost.attempts, 3);
    EXPECT_EQ(m.pc.messages.size(), 5);
    // written() keeps every byte the panel sent, and its tail is this frame three times over, byte
    // for byte.
    EXPECT_EQ(m.pipe.b()->written().right(3 * frame.size()), frame + frame + frame);
}

TEST(MonitorPanel, EachWrongReplyIsNamed)
{
    // Each case pairs a reply builder with the one fault bit it must set.
    struct Case {
        const char *what;
        std::function<QByteArray(const DecodedFrame &)> reply;
        unsigned faults;
    };
    // This is a correct acknowledgement, which some cases below spoil.
    const auto ack = [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 0, f.source, 0, f.sequence, 0, 0)); };
    const Case cases[] = {
        {"sequence", [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 0, f.source, 0, f.sequence + 1, 0, 0)); },
         ReplySequence},
        {"destination", [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 0, f.source + 1, 0, f.sequence, 0, 0)); },
         ReplyDestination},
        {"header CRC",
         [&](const DecodedFrame &f) {
             // Byte 9 lies within the header, so the header CRC is the check that fails.
             QByteArray b = ack(f);
             b[9] = char(b[9] ^ 0x01);
             return b;
         },
         ReplyHeaderCrc},
        {"data CRC",
         [](const DecodedFrame &f) {
             // A key reply carries a data part. Flipping byte 15 spoils it past the header, so
             // only the data CRC fails.
             QByteArray b = bytesOf(::TXDecoder(7, 0, f.source, LinkPanelView, f.sequence, 6, 0));
             b[15] = char(b[15] ^ 0x01);
             return b;
         },
         ReplyDataCrc},
        {"autosearch answer to a message",
         [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 0, f.source, LinkAutosearchAnswer, f.sequence, 0, 0)); },
         ReplyCommand},
        {"command the PC never sends", [](const DecodedFrame &f) { return pcFrame(f.source, 0, FunctionPcReply, 6, f.sequence); },
         ReplyCommand},
        {"not a PC frame", [](const DecodedFrame &f) { return pcFrame(f.source, 0, FunctionPanelMessage, 0, f.sequence); },
         ReplyFunction},
        {"data on an acknowledgement",
         [](const DecodedFrame &f) {
             // The acknowledgement command, with the data of a key reply attached.
             return pcFrame(f.source, 0, FunctionPcReply, 0, f.sequence, QByteArray("\xFF\xFF\xFF\x07", 4));
         },
         ReplyData},
        {"a key without its FF FF FF",
         [](const DecodedFrame &f) {
             // The key data with its first FF replaced by 00.
             return pcFrame(f.source, 0, FunctionPcReply, LinkPanelView, f.sequence, QByteArray("\x00\xFF\xFF\x07", 4));
         },
         ReplyData},
        {"junk ahead", [&](const DecodedFrame &f) { return QByteArray("\x01\x02", 2) + ack(f); }, ReplyStrayBytes},
    };
    for (const Case &c : cases) {
        // A fresh panel and PC side for each case, so no fault or pending byte carries over.
        OverMemory m;
        m.pc.reply = c.reply;
        const MonitorExchange ex = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
        EXPECT_TRUE(ex.answered) << c.what;
        EXPECT_EQ(ex.faults, c.faults) << c.what;
        // A wrong reply still ends the exchange after one attempt; the frame is not sent again.
        EXPECT_EQ(ex.attempts, 1) << c.what;
    }

    // Addressed to one PC, the reply must come from it.
    OverMemory m;
    // The panel sends to 4, so the PC side at 0 drops the frame, and with one attempt the exchange
    // ends unanswered.
    m.panel.setDestination(4);
    m.panel.setMaxAttempts(1);
    // The reply's source is 3, not the 0 the panel sent to.
    m.pc.reply = [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 3, f.source, 0, f.sequence, 0, 0)); };
    const MonitorExchange ex = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
    EXPECT_FALSE(ex.answered);  // a frame to another address is dropped by the PC side
    m.panel.setDestination(PcSide::kOwnAddress);
    const MonitorExchange wrong = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
    // Now the panel sends to 0, so the reply from 3 is answered but faulted for its source alone.
    EXPECT_EQ(wrong.faults, ReplySource);
}

TEST(MonitorPanel, AnAutosearchWantsItsOwnAnswerAtItsSource)
{
    OverMemory m;
    // autosearch(5) sends from source 5 with no data part, and the answer must go back to 5.
    const MonitorExchange answered = m.panel.exchange(m.panel.autosearch(5));
    EXPECT_TRUE(answered.ok()) << answered.faults;
    EXPECT_EQ(answered.reply.command, LinkAutosearchAnswer);
    EXPECT_EQ(answered.reply.destination, 5);
    ASSERT_EQ(m.pc.messages.size(), 1);
    EXPECT_EQ(m.pc.messages[0].subCode, PanelMessageAutosearch);
    EXPECT_EQ(m.pc.messages[0].source, 5);
    EXPECT_EQ(m.pc.messages[0].hasData, 0);

    // An acknowledgement in place of the autosearch answer is a command fault.
    m.pc.reply = [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 0, f.source, 0, f.sequence, 0, 0)); };
    EXPECT_EQ(m.panel.exchange(m.panel.autosearch(5)).faults, ReplyCommand);
}

TEST(MonitorPanel, AKeyCarriedInTheReplyIsRead)
{
    OverMemory m;
    // In this key reply, dataByte 7 becomes the key, carried as FF FF FF 07.
    m.pc.reply = [](const DecodedFrame &f) { return bytesOf(::TXDecoder(7, 0, f.source, LinkPanelView, f.sequence, 6, 0)); };
    const MonitorExchange key = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
    EXPECT_TRUE(key.ok()) << key.faults;
    EXPECT_EQ(key.reply.keyCode(), 7);
    EXPECT_EQ(key.reply.data, QByteArray("\xFF\xFF\xFF\x07", 4));

    // The panel-view command without a key is still correct, and keyCode() gives -1 for it.
    m.pc.reply = [](const DecodedFrame &f) { return bytesOf(::TXDecoder(0, 0, f.source, LinkPanelView, f.sequence, 0, 0)); };
    const MonitorExchange bare = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
    EXPECT_TRUE(bare.ok());
    EXPECT_EQ(bare.reply.command, LinkPanelView);
    EXPECT_EQ(bare.reply.keyCode(), -1);

    // A reset reply is also accepted as correct.
    m.pc.reply = [](const DecodedFrame &f) { return bytesOf(::TXDecoder(LinkReset, 0, f.source, LinkReset, f.sequence, 0, 0)); };
    EXPECT_TRUE(m.panel.exchange(m.panel.message(PanelMessageNoDisplay)).ok());
}

TEST(MonitorPanel, CommandsNoiseAndBrokenFramesTakeNoReply)
{
    OverMemory m;
    // A reply that should not come would come as fast as one that should: it would show here,
    // or as stray bytes ahead of a later reply.
    m.panel.setNoReplyWait(20);
    // false marks a frame that takes no reply, so an unanswered exchange counts as ok.
    const MonitorExchange reset = m.panel.exchange(m.panel.displayCommand(DisplayReturnToNormal), false);
    EXPECT_FALSE(reset.answered);
    EXPECT_TRUE(reset.ok());
    EXPECT_EQ(reset.attempts, 1);
    ASSERT_EQ(m.pc.commands.size(), 1);
    EXPECT_EQ(m.pc.commands[0].subCode, DisplayReturnToNormal);

    // Cleared so that the checks below count only the results from the noise and the spoiled
    // frames.
    m.pc.results.clear();
    // Two 0x55 bytes outside any frame are each an error, giving the first two results.
    m.panel.sendRaw(QByteArray(2, '\x55'));
    const auto frame = [&] { return m.panel.displayLines("X", "Y"); };
    // Builds a copy of the frame with either its header CRC or its data CRC made wrong.
    const auto spoil = [](const QByteArray &b, bool header) {
        const ::sim::Frame f(b.begin(), b.end());
        const ::sim::Frame s = header ? ::sim::withBadHeaderCrc(f) : ::sim::withBadDataCrc(f);
        return QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size()));
    };
    EXPECT_TRUE(m.panel.exchange(spoil(frame(), true), false).ok());
    EXPECT_TRUE(m.panel.exchange(spoil(frame(), false), false).ok());
    // The spoiled header makes one error, then the data part's bytes are hunted through.
    ASSERT_GE(m.pc.results.size(), 4);
    EXPECT_EQ(m.pc.results.mid(0, 3), (QList<int>{DecodeError, DecodeError, DecodeError}));
    // The spoiled data part ends in an error too, and neither spoiled frame reaches messages.
    EXPECT_EQ(m.pc.results.last(), DecodeError);
    EXPECT_TRUE(m.pc.messages.isEmpty());

    // The unexpected reply is waited for as long as any.
    m.panel.setNoReplyWait(-1);
    m.pc.answerCommands = true;
    const MonitorExchange answered = m.panel.exchange(m.panel.displayCommand(DisplaySilenceSounds), false);
    EXPECT_TRUE(answered.answered);
    // Only the ReplyUnexpected bit is checked, so other fault bits may be set alongside it.
    EXPECT_EQ(answered.faults & ReplyUnexpected, ReplyUnexpected);
}

TEST(MonitorPanel, ASecondReplyToOneMessageIsKeptApart)
{
    OverMemory m;
    m.pc.reply = [](const DecodedFrame &f) {
        // The same acknowledgement is written twice in one go, and the exchange takes the first
        // copy.
        const QByteArray once = bytesOf(::TXDecoder(0, 0, f.source, 0, f.sequence, 0, 0));
        return once + once;
    };
    const MonitorExchange ex = m.panel.exchange(m.panel.message(PanelMessageNoDisplay));
    EXPECT_TRUE(ex.ok());
    // stayQuiet keeps reading long enough for the second copy to arrive; it lands in unsolicited
    // rather than in any exchange.
    m.panel.stayQuiet(50);
    EXPECT_EQ(m.panel.unsolicited(), ex.reply.bytes);
}

TEST(MonitorPanel, PlaysAScenarioOverAPseudoTerminal)
{
    PtyLink pty;
    const std::unique_ptr<Link> port = makeSerialLink(pty.slavePath());
    port->open();
    PcSide pc(port.get());
    MonitorPanel panel;
    panel.attach(&pty);
    // Replies come through the kernel: a frame is sent again only when its reply is lost.
    panel.setReplyTimeout(20000);
    panel.setNoReplyWait(30);  // a reply to those would show as unsolicited or stray bytes
    panel.setByteGap(1);
    const ScenarioParse parsed = panel.parseScenario(QStringLiteral(R"(
        # comments and blank lines are skipped

        autosearch 5
        display "FIRE PANEL" "ALL NORMAL"
        texts "ONE" "TWO" "THREE" "FOUR"
        alarm loop=2 zone=9 address=17 detail=88 hour=14 minute=35 zonetext="ZONE 9" pointtext="POINT 17"
        fault loop=0 detail=101
        disable loop=0 zone=7
        prealarm loop=1 address=3
        callpoint loop=1 address=30
        event 15 loop=1 address=4
        message 9
        repeat
        quiet 50
        noise 3
        bad-data-crc display "BROKEN" "FRAME"
        frame 40 0
        silence
        reset
    )"));
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    // There are 17 steps, one for each line that is neither a comment nor blank.
    ASSERT_EQ(parsed.steps.size(), 17);

    QList<MonitorExchange> done;
    // Each finished step's exchange is collected in order, so all 17 can be checked as ok.
    QObject::connect(&panel, &MonitorPanel::stepFinished, [&](int, const MonitorExchange &ex) { done.append(ex); });
    bool finished = false;
    QObject::connect(&panel, &MonitorPanel::scenarioFinished, [&] { finished = true; });
    panel.play(parsed.steps);
    // The wait wakes on scenarioFinished and gives up after 60 s.
    ASSERT_TRUE(EventWait(60000).wakeOn(&panel, &MonitorPanel::scenarioFinished).until([&] { return finished; }));

    ASSERT_EQ(done.size(), 17);
    for (int i = 0; i < done.size(); ++i)
        EXPECT_TRUE(done[i].ok()) << parsed.steps[i].label.toStdString() << " faults " << done[i].faults;
    EXPECT_EQ(done[0].reply.command, LinkAutosearchAnswer);
    QList<int> subCodes;
    for (const DecodedFrame &f : pc.messages)
        subCodes.append(f.subCode);
    // Eleven panel messages reach the PC. The quiet, noise, broken-frame, raw-frame and two
    // display-command steps add none, and repeat sends message 9 again, hence two 9s with one
    // sequence.
    EXPECT_EQ(subCodes, (QList<int>{3, 0, 2, 19, 16, 17, 18, 20, 15, 9, 9}));
    EXPECT_EQ(pc.messages[9].sequence, pc.messages[10].sequence);
    // The texts step puts its fourth line in text4.
    EXPECT_STREQ(pc.messages[2].text4, "FOUR");
    EXPECT_EQ(pc.messages[3].address, 17);
    EXPECT_EQ(pc.messages[3].detail, 88);
    EXPECT_STREQ(pc.messages[3].text1, "ZONE 9POINT 17");
    EXPECT_EQ(pc.messages[4].detail, 101);
    EXPECT_EQ(pc.messages[5].zone, 7);
    ASSERT_EQ(pc.commands.size(), 2);
    EXPECT_EQ(pc.commands[0].subCode, DisplaySilenceSounds);
    EXPECT_EQ(pc.commands[1].subCode, DisplayReturnToNormal);
    // The raw frame step "frame 40 0" decodes with result 40.
    EXPECT_TRUE(pc.results.contains(40));
    // No step drew an extra reply.
    EXPECT_TRUE(panel.unsolicited().isEmpty());
}

TEST(MonitorPanel, AScenarioItCannotReadNamesTheLine)
{
    const char *bad[] = {
        "display \"only one\"", "alarm loop=300", "alarm colour=red", "quiet soon",
        "bad-data-crc", "launch", "event loop=1", "noise", "autosearch 256", "display \"open",
    };
    for (const char *line : bad) {
        MonitorPanel panel;
        const ScenarioParse parsed = panel.parseScenario(QStringLiteral("display A B\n") + QLatin1String(line));
        EXPECT_TRUE(parsed.error.startsWith(QStringLiteral("line 2: "))) << line << " -> " << parsed.error.toStdString();
    }
}

TEST(MonitorPanel, ABurstTakesOneReplyPerFrameInOrder)
{
    OverMemory m;
    // Sequences start at 7, so the three replies carry 7, 8 and 9.
    m.panel.setNextSequence(7);
    const QList<QByteArray> frames{m.panel.message(PanelMessageNoDisplay), m.panel.autosearch(5),
                                   m.panel.displayLines("A", "B")};
    int bytesSeen = 0;
    // This counts all bytes received during the burst: 30 for the three replies.
    QObject::connect(&m.panel, &MonitorPanel::bytesReceived, [&](const QByteArray &b) { bytesSeen += int(b.size()); });
    const QList<MonitorExchange> answered = m.panel.burst(frames);
    ASSERT_EQ(answered.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(answered[i].ok()) << i << " faults " << answered[i].faults;
        // Each exchange keeps the frame it stands for, in the order given.
        EXPECT_EQ(answered[i].sent, frames[i]);
        EXPECT_EQ(answered[i].reply.sequence, 7 + i);
    }
    EXPECT_EQ(answered[1].reply.command, LinkAutosearchAnswer);
    EXPECT_EQ(bytesSeen, 30);

    // Replies out of order are each named against their own frame; a missing one ends unanswered.
    m.pc.ignoreMessages = 1;
    const QList<MonitorExchange> short_ = m.panel.burst({m.panel.message(PanelMessageNoDisplay), m.panel.autosearch(5)});
    ASSERT_EQ(short_.size(), 2);
    EXPECT_EQ(short_[0].faults, ReplyCommand | ReplyDestination | ReplySequence);  // got the autosearch's answer
    EXPECT_FALSE(short_[1].answered);
    // Three messages come from the first burst and two from this one.
    EXPECT_EQ(m.pc.messages.size(), 5);
}

// The program, as `./run panelsim` starts it, with a scenario of its own.
TEST(MonitorPanel, TheProgramPlaysAScenarioFileOnThePseudoTerminalItPrints)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile script(dir.filePath(QStringLiteral("scenario.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Three steps, of which the silence takes no reply.
    script.write("autosearch 5\ndisplay \"FIRE PANEL\" \"ALL NORMAL\"\nsilence\n");
    script.close();

    QProcess panelsim;
    panelsim.setProgram(qEnvironmentVariable("VARNEL_BIN_DIR") + QStringLiteral("/panelsim"));
    // Replies come through the kernel from another process: a frame is sent again only when
    // its reply is lost. The silence, which takes no reply, waits this long to see none come.
    panelsim.setArguments({QStringLiteral("--scenario"), script.fileName(), QStringLiteral("--timeout"),
                           QStringLiteral("10000"), QStringLiteral("--byte-gap"), QStringLiteral("0")});
    panelsim.start();
    ASSERT_TRUE(panelsim.waitForStarted(5000));
    QByteArray out;
    const auto lineCame = [&] {
        out += panelsim.readAllStandardOutput();
        return out.contains('\n');
    };
    ASSERT_TRUE(EventWait(10000).wakeOn(&panelsim, &QProcess::readyReadStandardOutput).until(lineCame));
    const QString path = QString::fromLocal8Bit(out.left(out.indexOf('\n')));
    // The first output line is the slave path, and it must be a pseudo-terminal.
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/pts/"))) << out.toStdString();
    const std::unique_ptr<Link> port = makeSerialLink(path);
    port->open();
    PcSide pc(port.get());
    // The program prints "scenario done" after its last step, and the PC side answers in the
    // meantime.
    const bool done = EventWait(60000).wakeOn(&panelsim, &QProcess::readyReadStandardOutput).until([&] {
        out += panelsim.readAllStandardOutput();
        return out.contains("scenario done");
    });
    // The child is killed before the asserts, so it does not outlive a failing test.
    panelsim.kill();
    panelsim.waitForFinished(5000);
    ASSERT_TRUE(done) << out.toStdString();
    // The output names each step by its number, followed by the reply it got.
    EXPECT_TRUE(out.contains("[1] autosearch 5  <- ")) << out.toStdString();
    EXPECT_TRUE(out.contains("(command 226)"));
    EXPECT_TRUE(out.contains("[3] silence  (no reply, as it should)"));
    // No step reported a fault.
    EXPECT_FALSE(out.contains("FAULTS"));
    // The PC saw the silence as its one display command.
    ASSERT_EQ(pc.commands.size(), 1);
    EXPECT_EQ(pc.commands[0].subCode, DisplaySilenceSounds);
}

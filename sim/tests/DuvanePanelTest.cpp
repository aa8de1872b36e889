// The second brand's panel against the test library's functions: frames built by its TXDecoder
// go to the panel, and what the panel sends back goes through its RXDecoder.
#include "DuvaneFormat.h"
#include "DuvanePanel.h"
#include "DuvaneProtocol.h"
#include "EventWait.h"
#include "LinkFactory.h"
#include "MemoryLink.h"
#include "PtyLink.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

using namespace varnel;
using namespace varnel::sim;

namespace {

// These serve both as the own address given to RXDecoder and as the panel's set address.
constexpr int kPc = 0;
constexpr int kPanel = 1;

// The PC's end: sends library frames, decodes every byte that comes back.
struct PcEnd {
    Link *link;
    QList<DecodedFrame> frames;  // every result but "byte taken"

    explicit PcEnd(Link *l) : link(l)
    {
        // The link is the connection context, so the slot is removed when the link is destroyed.
        // Every byte read is decoded in turn, so a frame split across reads still decodes.
        QObject::connect(link, &Link::readyRead, link, [this] {
            for (char c : link->readAll()) {
                const DecodedFrame f = duvane::RXDecoder(static_cast<std::uint8_t>(c), kPc, kPanel);
                if (f.result != DecodeByteTaken)
                    frames.append(f);
            }
        });
    }
    void send(int command, int dataByte = 0, int destination = kPanel, int extra = 0)
    {
        // The library builds the frame from source kPc. ASSERT_NE inside a void helper returns
        // from it, so a refused command sends nothing.
        const ReplyBuffer *frame = duvane::TXDecoder(dataByte, kPc, destination, command, 0, 0, extra);
        ASSERT_NE(frame, nullptr);
        link->write(QByteArray(reinterpret_cast<const char *>(frame->bytes), qsizetype(frame->count)));
    }
    // Sends and waits for the answer; nullopt when none came.
    std::optional<DecodedFrame> ask(int command, int dataByte = 0, int extra = 0)
    {
        // Counting frames before sending tells a new answer from old ones. The wait wakes on each
        // readyRead and gives up after ten seconds; when several frames come, the last one is
        // returned.
        const qsizetype before = frames.size();
        send(command, dataByte, kPanel, extra);
        if (!EventWait(10000).wakeOn(link, &Link::readyRead).until([&] { return frames.size() > before; }))
            return std::nullopt;
        return frames.last();
    }
    // Waits a little and tells whether anything came.
    bool quiet(int ms = 60)
    {
        const qsizetype before = frames.size();
        // The condition never holds, so this runs the event loop for the full ms and lets any late
        // frame arrive.
        EventWait(ms).until([] { return false; });
        return frames.size() == before;
    }
};

// Members are built in declaration order: the pipe first, so pipe.a() exists when pc connects to
// it. They are destroyed in reverse, so pc goes before the pipe.
struct OverMemory {
    MemoryPipe pipe;
    DuvanePanel panel;
    PcEnd pc{pipe.a()};
    OverMemory()
    {
        // The panel takes only frames addressed to kPanel, which is the destination PcEnd::send
        // uses by default.
        panel.setAddress(kPanel);
        panel.attach(pipe.b());
    }
};

// Panel 2, zone 6 and detail 3 are fixed, and the serving test reads them back.
DuvaneIncident incident(int code, int loop, int address, const char *text)
{
    DuvaneIncident i;
    i.messageCode = code;
    i.panel = 2;
    i.loop = loop;
    i.zone = 6;
    i.address = address;
    i.detail = 3;
    i.text = text;
    return i;
}

} // namespace

TEST(DuvanePanel, APollGetsTheStatusWithTheLatestIncident)
{
    OverMemory m;
    // With three incidents held, the status reports the latest as number 3.
    for (int i = 0; i < 3; ++i)
        m.panel.addIncident(incident(70, 1, 10 + i, "X"));
    m.panel.setStatusCode('F');
    // The two flags together read back as 6 below.
    m.panel.queueStatusFlags(duvane::StatusSilenceLampOn | duvane::StatusSilenceSounds);

    const auto first = m.pc.ask(duvane::CommandPoll);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->result, duvane::ResultStatus);
    EXPECT_EQ(first->incidentNumber, 3);
    EXPECT_EQ(first->messageCode, 'F');
    EXPECT_EQ(first->statusFlags, 6);
    EXPECT_EQ(first->source, kPanel);
    EXPECT_EQ(first->destination, kPc);

    const auto second = m.pc.ask(duvane::CommandPollDialog);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result, duvane::ResultStatus);
    EXPECT_EQ(second->statusFlags, 0);  // flags go with one status only
    // commands() lists each command heard, in order.
    EXPECT_EQ(m.panel.commands(), (QList<int>{duvane::CommandPoll, duvane::CommandPollDialog}));
}

TEST(DuvanePanel, ServesEachIncidentOnRequest)
{
    OverMemory m;
    m.panel.addIncident(incident(22, 1, 5, "ZONE 6 STAIRS"));
    m.panel.addIncident(incident(70, 2, 17, "ZONE SIX ENTRANCE   DETECTOR 2.17 HALL XYZ"));
    // extra carries the requested incident number, counted from 1.
    const auto first = m.pc.ask(duvane::CommandIncident, 0, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->result, duvane::ResultIncident);
    EXPECT_EQ(first->incidentNumber, 1);
    EXPECT_EQ(first->messageCode, 22);
    EXPECT_EQ(first->panel, 2);
    EXPECT_EQ(first->loop, 1);
    EXPECT_EQ(first->zone, 6);
    EXPECT_EQ(first->address, 5);
    EXPECT_EQ(first->detail, 3);
    EXPECT_STREQ(first->text1, "ZONE 6 STAIRS");

    const auto second = m.pc.ask(duvane::CommandIncident, 0, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->messageCode, 70);
    EXPECT_EQ(second->address, 17);
    EXPECT_STREQ(second->text1, "ZONE SIX ENTRANCE   DETECTOR 2.17 HALL X");  // cut at 40

    // An incident it does not have: its status instead.
    const auto unknown = m.pc.ask(duvane::CommandIncident, 0, 9);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->result, duvane::ResultStatus);
    // The unknown number 9 gets the status instead, whose incident number is the count held, 2.
    EXPECT_EQ(unknown->incidentNumber, 2);

    // Unanswered: nothing comes, and the next poll's status is the only frame after it (the
    // panel answers in order, so a late answer would come first).
    m.panel.setAnswerIncidents(false);
    // These are the frames seen before the unanswered request; exactly one more must come after
    // it.
    const qsizetype before = m.pc.frames.size();
    m.pc.send(duvane::CommandIncident, 0, kPanel, 1);
    EXPECT_TRUE(m.pc.quiet());
    const auto poll = m.pc.ask(duvane::CommandPoll);
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->result, duvane::ResultStatus);
    EXPECT_EQ(m.pc.frames.size(), before + 1);
    EXPECT_EQ(m.panel.received().last().command, duvane::CommandPoll);
    // The second-to-last record is the unanswered request, whose incident number arrived as its
    // data.
    EXPECT_EQ(m.panel.received()[m.panel.received().size() - 2].data, 1);
}

TEST(DuvanePanel, RecordsKeysAndAnswersOnlyThoseSentToIt)
{
    OverMemory m;
    // A key addressed to the panel is answered with a status.
    const auto status = m.pc.ask(duvane::CommandKey, 7);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->result, duvane::ResultStatus);
    for (int i = 0; i < 3; ++i)
        m.pc.send(duvane::CommandKeyToAll, 6, 0);
    EXPECT_TRUE(EventWait(10000).until([&] { return m.panel.keys().size() == 4; }));
    EXPECT_TRUE(m.pc.quiet());
    // Keys are recorded as command, data byte and destination.
    const DuvaneKey reset{duvane::CommandKeyToAll, 6, 0};
    EXPECT_EQ(m.panel.keys(), (QList<DuvaneKey>{{duvane::CommandKey, 7, kPanel}, reset, reset, reset}));

    // A frame for another panel: recorded, not taken.
    m.pc.send(duvane::CommandKey, 3, 9);
    EXPECT_TRUE(m.pc.quiet());
    EXPECT_EQ(m.panel.keys().size(), 4);
    // received() holds every frame heard, while keys() holds only those the panel took.
    EXPECT_EQ(m.panel.received().last().destination, 9);
}

TEST(DuvanePanel, AWaitingTextAnswersTheNextPoll)
{
    OverMemory m;
    // The second line is longer than 40 characters and comes back cut to 40.
    m.panel.queueText("PANEL TEXT ONE", "SECOND LINE OF THE PANEL DISPLAY TEXT 0123");
    const auto text = m.pc.ask(duvane::CommandPollDialog);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->result, duvane::ResultText);
    EXPECT_STREQ(text->text1, "PANEL TEXT ONE");
    EXPECT_STREQ(text->text2, "SECOND LINE OF THE PANEL DISPLAY TEXT 01");
    // The queued text went out with one answer, so the next poll gets a status again.
    const auto after = m.pc.ask(duvane::CommandPoll);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->result, duvane::ResultStatus);

    // Unasked frames go to the PC that spoke last.
    m.panel.sendText("NOW", "");
    m.panel.addIncident(incident(56, 0, 0, "POWER"));
    m.panel.sendIncident(1);
    m.panel.sendStatus();
    // Frames 0 and 1 are the two answers above, so the three unasked frames are indexes 2 to 4.
    // The status reports number 1, the one incident added.
    ASSERT_TRUE(EventWait(10000).until([&] { return m.pc.frames.size() == 5; }));
    EXPECT_EQ(m.pc.frames[2].result, duvane::ResultText);
    EXPECT_EQ(m.pc.frames[3].result, duvane::ResultIncident);
    EXPECT_EQ(m.pc.frames[4].incidentNumber, 1);
}

TEST(DuvanePanel, SilentOrSlowWhenTold)
{
    OverMemory m;
    m.panel.setSilent(true);
    m.pc.send(duvane::CommandPoll);
    EXPECT_TRUE(m.pc.quiet());
    m.pc.send(duvane::CommandKey, 4);
    EXPECT_TRUE(m.pc.quiet());
    // A silent panel still records commands and keys; it only sends nothing back.
    EXPECT_EQ(m.panel.commands(), (QList<int>{duvane::CommandPoll, duvane::CommandKey}));
    EXPECT_EQ(m.panel.keys().size(), 1);  // heard, not answered

    m.panel.setSilent(false);
    // With a 150 ms delay nothing shows within 60 ms, and then the answer comes.
    m.panel.setReplyDelay(150);
    m.pc.send(duvane::CommandPoll);
    EXPECT_TRUE(m.pc.quiet(60));
    EXPECT_TRUE(EventWait(10000).until([&] { return !m.pc.frames.isEmpty(); }));
    // Only the slow answer: the silent panel's poll got none, then or later.
    EXPECT_EQ(m.pc.frames.size(), 1);
}

TEST(DuvanePanel, AnswersPollsOverAPseudoTerminal)
{
    // The panel uses the master side, and the PC opens the slave path as a serial port, so the
    // bytes pass through the kernel.
    PtyLink pty;
    const std::unique_ptr<Link> port = makeSerialLink(pty.slavePath());
    port->open();
    DuvanePanel panel;
    panel.attach(&pty);
    panel.addIncident(incident(30, 1, 2, "FAULT"));
    PcEnd pc(port.get());
    const auto status = pc.ask(duvane::CommandPoll);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->incidentNumber, 1);
    const auto message = pc.ask(duvane::CommandIncident, 0, 1);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->result, duvane::ResultIncident);
    EXPECT_STREQ(message->text1, "FAULT");

    // A broken frame is recorded as such and not answered.
    const ReplyBuffer *poll = duvane::TXDecoder(0, kPc, kPanel, duvane::CommandKey, 0, 0, 0);
    QByteArray broken(reinterpret_cast<const char *>(poll->bytes), qsizetype(poll->count));
    broken[broken.size() - 1] = char(broken[broken.size() - 1] ^ 0x10);
    port->write(broken);
    // There are three records: the poll, the incident request and the broken frame.
    ASSERT_TRUE(EventWait(10000).until([&] { return panel.received().size() == 3; }));
    EXPECT_FALSE(panel.received().last().crcOk);
    EXPECT_TRUE(pc.quiet());
    // The broken key is not taken as a key.
    EXPECT_TRUE(panel.keys().isEmpty());
}

TEST(DuvanePanel, TheProgramServesTheSecondBrandOnThePseudoTerminalItPrints)
{
    QProcess panelsim;
    // panelsim is found through VARNEL_BIN_DIR, and --duvane makes it serve this brand. Its first
    // output line is the slave path to open.
    panelsim.setProgram(qEnvironmentVariable("VARNEL_BIN_DIR") + QStringLiteral("/panelsim"));
    panelsim.setArguments({QStringLiteral("--duvane")});
    panelsim.start();
    ASSERT_TRUE(panelsim.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(EventWait(10000).wakeOn(&panelsim, &QProcess::readyReadStandardOutput).until([&] {
        out += panelsim.readAllStandardOutput();
        return out.contains('\n');
    }));
    const std::unique_ptr<Link> port = makeSerialLink(QString::fromLocal8Bit(out.left(out.indexOf('\n'))));
    port->open();
    PcEnd pc(port.get());
    // The program answers its first poll with a text, as the check below expects.
    const auto text = pc.ask(duvane::CommandPoll);
    const auto status = pc.ask(duvane::CommandKey, 7);
    const bool printed = EventWait(5000).wakeOn(&panelsim, &QProcess::readyReadStandardOutput).until([&] {
        out += panelsim.readAllStandardOutput();
        // The program prints each command it hears, and this waits for its record of the key.
        return out.contains("command 38 data 7 to 1");
    });
    // The child is killed before any ASSERT can return early, so it does not outlive a failing
    // test.
    panelsim.kill();
    panelsim.waitForFinished(5000);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->result, duvane::ResultText);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->result, duvane::ResultStatus);
    EXPECT_EQ(status->messageCode, 'F');
    EXPECT_TRUE(printed) << out.toStdString();
}

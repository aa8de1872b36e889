#pragma once
// The panel's side of the monitoring link. It sends panel messages (function 26) and commands to
// the PC's display (function 27) one byte at a time, waits for each reply, sends the same frame
// again, same sequence, when none comes in time, and checks and records every reply. Tests drive
// it one exchange at a time (exchange()); a scenario plays a list of steps on its own (play()).
#include "Link.h"
#include "MonitorFrames.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

class QTimer;

namespace varnel::sim {

// What is wrong with a reply, as bits of MonitorExchange::faults.
enum ReplyFault : unsigned {
    ReplyHeaderCrc = 1u << 0,
    ReplyDataCrc = 1u << 1,
    ReplyFunction = 1u << 2,     // not a frame of the PC (function 28)
    ReplyDestination = 1u << 3,  // not to the message's source
    ReplySource = 1u << 4,       // not from the message's destination (any, for a broadcast)
    ReplySequence = 1u << 5,     // not the message's sequence
    ReplyCommand = 1u << 6,      // not a command the PC sends; 226 is the answer to an autosearch only
    ReplyData = 1u << 7,         // a data part other than FF FF FF q on command 25
    ReplyStrayBytes = 1u << 8,   // bytes ahead of the reply
    ReplyUnexpected = 1u << 9,   // a reply to a frame that takes none
};

// A reply as it came; fields are -1 where the bytes did not hold them.
struct MonitorReply {
    QByteArray bytes;  // from the first sync byte, data part included
    int destination = -1;
    int source = -1;
    int length = -1;
    int function = -1;
    int command = -1;
    int sequence = -1;
    QByteArray data;   // the data bytes, without their CRC
    // The key code q of a command 25 that carries FF FF FF q; -1 otherwise.
    int keyCode() const;
};

struct MonitorExchange {
    QByteArray sent;          // the frame, as sent at each attempt
    bool expectReply = true;  // function-27 frames and noise take no reply
    int attempts = 0;         // times the frame went out
    bool answered = false;
    MonitorReply reply;
    unsigned faults = 0;      // ReplyFault bits
    QByteArray stray;         // bytes received ahead of the reply
    bool ok() const { return answered == expectReply && faults == 0; }
};

// One step of a scenario.
struct ScenarioStep {
    enum Kind { Send, Quiet };
    Kind kind = Send;
    QString label;            // what the step is, for a log
    QByteArray bytes;         // Send: the frame or the noise
    bool expectReply = true;  // Send: wait for a reply, sending again after time-outs
    int ms = 0;               // Quiet: how long to stay silent
};

struct ScenarioParse {
    QList<ScenarioStep> steps;
    QString error;  // empty when the whole text was understood
};

class MonitorPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultReplyTimeoutMs = 1000;
    static constexpr int kDefaultMaxAttempts = 3;

    explicit MonitorPanel(QObject *parent = nullptr);
    ~MonitorPanel() override;

    // Talks on a link that stays owned by the caller.
    void attach(varnel::Link *link);
    void detach();

    // The panel's own address: the source of its frames (default 1).
    void setAddress(int address) { address_ = address; }
    int address() const { return address_; }
    // Where its frames go: the PC's address, or 0xFF for anyone (the default).
    void setDestination(int destination) { destination_ = destination; }
    int destination() const { return destination_; }
    // How long to wait for a reply after the last byte of a frame.
    void setReplyTimeout(int ms) { replyTimeoutMs_ = ms; }
    int replyTimeout() const { return replyTimeoutMs_; }
    // How long a frame that takes no reply waits for one that should not come; -1 (the default):
    // the reply time-out. A reply that comes later still shows, as unsolicited bytes or as stray
    // bytes ahead of the next reply.
    void setNoReplyWait(int ms) { noReplyWaitMs_ = ms; }
    int noReplyWait() const { return noReplyWaitMs_ < 0 ? replyTimeoutMs_ : noReplyWaitMs_; }
    // Times a frame goes out before the panel gives up on it; 0: until it is answered.
    void setMaxAttempts(int attempts) { maxAttempts_ = attempts; }
    // Pause between two bytes of a frame (0: each byte is written as soon as the previous one).
    void setByteGap(int ms) { byteGapMs_ = ms; }
    // The sequence number the next message builder takes (it then counts on, 255 wrapping to 0).
    void setNextSequence(int sequence) { sequence_ = sequence & 0xFF; }
    int nextSequence() const { return sequence_; }

    // Message builders: from this panel to its destination, each with the next sequence.
    QByteArray displayLines(std::string_view line1, std::string_view line2);
    QByteArray panelTexts(const std::array<std::string_view, 4> &texts);
    QByteArray event(int subCode, const ::sim::PanelEvent &event);
    // A header-only panel message (sub-codes 1, 4 to 14, above 20).
    QByteArray message(int subCode);
    // An autosearch from `source` (-1: this panel's address).
    QByteArray autosearch(int source = -1);
    // Function 27: DisplayReturnToNormal, DisplaySilenceSounds or any other command byte.
    QByteArray displayCommand(int command);
    // A header of any function (one the monitor ignores, say), without data.
    QByteArray frame(int function, int subCode);

    // Queues a frame; frames go out in order, each once the previous one is answered or given
    // up. Function-27 frames take no reply: pass expectReply false, and the exchange then
    // waits noReplyWait() to record a reply that should not come.
    void post(const QByteArray &frame, bool expectReply = true);
    // Writes bytes at once, one at a time, with no wait for a reply (noise, a broken frame).
    void sendRaw(const QByteArray &bytes);
    bool busy() const { return !inFlight_.isEmpty() || !queue_.isEmpty() || writing_; }
    // Waits (event loop kept running) until nothing is queued or awaited; false at the deadline.
    bool waitIdle(int ms);
    // Gives up whatever is queued or awaited; each awaited frame ends unanswered.
    void abort();

    // Sends one frame and returns when it is answered or given up (event loop kept running).
    MonitorExchange exchange(const QByteArray &frame, bool expectReply = true);
    // Sends the frames back to back, without waiting in between, then takes one reply per frame,
    // in order, each checked against its own frame; no frame is sent again. For messages that
    // arrive while the monitor is still busy with an earlier one.
    QList<MonitorExchange> burst(const QList<QByteArray> &frames);
    // Keeps the event loop running for ms without sending; anything received counts as unsolicited.
    void stayQuiet(int ms);

    // Every finished exchange, in order.
    const QList<MonitorExchange> &exchanges() const { return exchanges_; }
    // Bytes received while no reply was awaited.
    QByteArray unsolicited() const { return unsolicited_; }
    void clearLog();

    // Plays the steps in order; stepFinished after each, then scenarioFinished.
    void play(const QList<ScenarioStep> &steps);
    bool playing() const { return playing_; }
    // Steps from a script, one per line (see README): frames are built now, with this panel's
    // address, destination and sequence numbers.
    ScenarioParse parseScenario(const QString &text);

signals:
    // An attempt of a frame went out (attempt counts from 1).
    void frameSent(const QByteArray &frame, int attempt);
    // Bytes came from the monitor, before they are taken apart (the first byte of a reply, say).
    void bytesReceived(const QByteArray &bytes);
    void exchangeFinished(const varnel::sim::MonitorExchange &exchange);
    void stepFinished(int index, const varnel::sim::MonitorExchange &exchange);
    void scenarioFinished();

private:
    struct Pending {
        QByteArray frame;
        bool expectReply = true;
    };
    struct Flight {
        MonitorExchange exchange;
        bool resend = true;  // sent again at a time-out (not in a burst)
    };
    void onReadyRead();
    void drainToUnsolicited();
    void startNext();
    void sendAttempt();
    void writeAndWait(const QByteArray &bytes);
    void writeBytes(const QByteArray &bytes, std::function<void()> done);
    void put(const QByteArray &bytes);
    void onTimeout();
    void takeReplies();
    // Takes a complete reply for the first awaited frame from the input when there is one.
    bool takeReply();
    void finishFront(bool answered);
    void check(MonitorExchange &exchange) const;
    void playNext();
    ::sim::FrameHead head(int source = -1);

    QPointer<varnel::Link> link_;
    int address_ = 1;
    int destination_ = 0xFF;
    int replyTimeoutMs_ = kDefaultReplyTimeoutMs;
    int noReplyWaitMs_ = -1;
    int maxAttempts_ = kDefaultMaxAttempts;
    int byteGapMs_ = 0;
    int sequence_ = 1;

    QList<Pending> queue_;
    QList<Flight> inFlight_;  // sent, reply awaited, in order
    bool writing_ = false;
    QByteArray input_;
    QTimer *timer_;
    QList<MonitorExchange> exchanges_;
    QByteArray unsolicited_;
    // Raw bytes and frames waiting for the byte gap.
    QByteArray outgoing_;
    std::function<void()> outgoingDone_;
    QTimer *byteTimer_;

    QList<ScenarioStep> steps_;
    int step_ = -1;
    bool playing_ = false;
};

} // namespace varnel::sim

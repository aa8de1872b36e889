#pragma once
// The panel's side of the configuration link. It reads frames from a link, checks both
// CRCs, answers read requests from a block store keyed by the block selector, acknowledges
// writes and stores their records, and can misbehave on purpose for tests.
#include "Link.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <tuple>

namespace varnel {
class MemoryPipe;
}

namespace varnel::sim {

struct BlockKey {
    int type = 0, p1 = 0, p2 = 0, p3 = 0;
    auto operator<=>(const BlockKey &) const = default;
};

// What the simulator does with one request instead of answering it properly.
enum class Fault {
    None,             // a proper answer (to place faults further down the queue)
    Silent,           // no answer at all
    CorruptHeaderCrc, // the reply header's CRC is wrong
    CorruptDataCrc,   // the reply data part's CRC is wrong (reads only)
    ShortData,        // the data part stops short of the announced length (reads only)
    EmptyReply,       // a valid header that announces no data part (L = 0)
    JunkBefore,       // stray bytes ahead of an otherwise good reply
    StaleBefore,      // a well-formed frame with the previous sequence number, sent on receipt, then the reply
    ShortRecords,     // a read reply with half its records, its length and CRC made to match
};

struct ReceivedFrame {
    QByteArray header;  // ten bytes
    QByteArray data;    // data part with its CRC
    bool headerOk = false;
    bool dataOk = false;
};

class PanelSimulator : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kDefaultModelText = "Norix-700 2.16";
    static constexpr int kGeneralEventsBlock = 5;

    explicit PanelSimulator(QObject *parent = nullptr);

    // Serves the panel side of a link; the link stays owned by the caller.
    void attach(varnel::Link *link);
    void detach();

    void setAddress(int address) { address_ = address; }
    int address() const { return address_; }

    // Text of the model block (type 255). Padded with NULs to its 40 bytes on the wire.
    void setModelText(const QByteArray &text) { modelText_ = text; }
    QByteArray modelText() const { return modelText_; }

    // Records of a block as read requests return them (without the CRC).
    void setBlock(const BlockKey &key, const QByteArray &records)
    {
        blocks_[key] = records;
        if (key.type == kGeneralEventsBlock)
            storeGeneralEvent(key.p1, records);
    }
    QByteArray block(const BlockKey &key) const { return blocks_.value(key); }
    bool hasBlock(const BlockKey &key) const { return blocks_.contains(key); }
    const QMap<BlockKey, QByteArray> &blocks() const { return blocks_; }
    // Forgets every block, as a panel with its configuration erased.
    void clearBlocks()
    {
        blocks_.clear();
        generalEvents_.clear();
    }
    // Unknown read selectors get this many zero bytes of records (0: an empty data part).
    void setUnknownBlockSize(int n) { unknownBlockSize_ = n; }

    // General events: the block written for event i (type 5, first parameter i) also
    // carries stale values of other events, so the panel keeps only the two bytes at
    // record offset 2i; a read of event i carries that value at offset 2i, over whatever
    // the block holds there. -1 for an event never written.
    int generalEvent(int i) const { return generalEvents_.value(i, -1); }

    // Faults for the next requests, one per request, in order.
    void queueFaults(const QList<Fault> &faults) { faults_ += faults; }
    void setJunk(const QByteArray &junk) { junk_ = junk; }
    // Answers nothing at all while set.
    void setSilent(bool silent) { silent_ = silent; }
    // A slow panel: every request is carried out and answered this many milliseconds after
    // it came (0: at once). A write is stored when it is answered.
    void setReplyDelay(int ms) { replyDelay_ = ms; }
    // Delays for the next requests, one per request, in order, over the delay above.
    void queueDelays(const QList<int> &delays) { delays_ += delays; }
    // Requests taken but, being delayed, not yet carried out and answered.
    int delayedReplies() const { return delayed_; }
    // A panel that does not echo: every reply header carries this sequence number instead of
    // the request's (-1: echo the request's).
    void setReplySequence(int sequence) { replySequence_ = sequence; }
    // Writes bytes to the link at once, outside any exchange.
    void send(const QByteArray &bytes);
    // Answers a modem's AT commands until a dial connects.
    void setModem(bool modem, varnel::MemoryPipe *carrierLine = nullptr);
    bool carrier() const { return carrier_; }

    // Every complete frame seen, in order, good or bad.
    const QList<ReceivedFrame> &received() const { return received_; }
    int requestCount() const { return received_.size(); }
    QByteArray modemInput() const { return modemInput_; }
    void clearLog() { received_.clear(); }

signals:
    void frameReceived();

private:
    void onReadyRead();
    void parse();
    void handle(const ReceivedFrame &frame);
    void carryOut(const ReceivedFrame &frame, Fault fault, bool faulty);
    void handleModem();
    void storeGeneralEvent(int i, const QByteArray &records);
    // The records a read of this block returns.
    QByteArray recordsOf(const BlockKey &key) const;
    void reply(const QByteArray &header, const QByteArray &data, Fault fault, bool faulty);

    QPointer<varnel::Link> link_;
    QByteArray input_;
    int address_ = 1;
    QByteArray modelText_ = kDefaultModelText;
    QMap<BlockKey, QByteArray> blocks_;
    QMap<int, int> generalEvents_;
    int unknownBlockSize_ = 0;
    QList<Fault> faults_;
    QByteArray junk_ = QByteArray("\x00\x13\xA5\xFF\x53", 5);
    bool silent_ = false;
    int replyDelay_ = 0;
    QList<int> delays_;
    int delayed_ = 0;
    int replySequence_ = -1;
    bool modem_ = false;
    bool carrier_ = false;
    QPointer<varnel::MemoryPipe> carrierLine_;
    QByteArray modemInput_;
    QList<ReceivedFrame> received_;
};

// Byte helpers shared by the simulator's users.
QByteArray replyHeader(int destination, int source, int length, int command, int sequence);

} // namespace varnel::sim

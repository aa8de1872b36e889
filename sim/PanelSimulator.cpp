/*
 * Plays the panel end of the configuration link. Bytes from the attached link collect in input_;
 * with the modem on, AT lines are answered first until a dial sets the carrier, and then parse()
 * cuts the input into ten-byte headers plus data parts and logs each one. handle() takes the next
 * queued fault and delay for each request, may send a stale frame at once, and then runs
 * carryOut() either now or from a timer. carryOut() stores writes and serves reads from the block
 * store through recordsOf(), which also overlays the general-event values, and reply() bends the
 * answer to fit the fault.
 */
#include "PanelSimulator.h"

#include "MemoryLink.h"
#include "comunicaciones.h"

#include <QTimer>

namespace varnel::sim {

using namespace comunicaciones;

namespace {
constexpr int kModelRecordBytes = 40;

// A view over the array's bytes, usable only while b stays alive and unchanged.
std::span<const std::uint8_t> span(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<std::size_t>(b.size())};
}

// The CRC over the records, started from 0, follows them with its low byte first: 0x1234 gives 34
// 12.
QByteArray withCrc(const QByteArray &records)
{
    const std::uint16_t crc = Crc16Buffer(0, span(records));
    QByteArray out = records;
    out += char(crc & 0xFF);
    out += char(crc >> 8);
    return out;
}
} // namespace

QByteArray replyHeader(int destination, int source, int length, int command, int sequence)
{
    Cabecera h{};
    // CrearCabecera takes the source before the destination, the reverse of this function's own
    // order.
    CrearCabecera(h, source, destination, length, command, sequence);
    return QByteArray(reinterpret_cast<const char *>(h.data()), 10);
}

PanelSimulator::PanelSimulator(QObject *parent) : QObject(parent) {}

void PanelSimulator::attach(varnel::Link *link)
{
    // Drops the previous link's connection and any half-received input.
    detach();
    link_ = link;
    connect(link, &varnel::Link::readyRead, this, &PanelSimulator::onReadyRead);
    // Bytes already waiting when the link is attached are handled now rather than when more
    // arrive.
    if (link->bytesAvailable() > 0)
        onReadyRead();
}

void PanelSimulator::detach()
{
    if (link_)
        disconnect(link_, nullptr, this, nullptr);
    link_ = nullptr;
    input_.clear();
}

void PanelSimulator::setModem(bool modem, varnel::MemoryPipe *carrierLine)
{
    modem_ = modem;
    carrierLine_ = carrierLine;
    // Every call starts without a carrier, so a new dial is needed.
    carrier_ = false;
    if (carrierLine_)
        carrierLine_->setCarrier(false);
}

void PanelSimulator::onReadyRead()
{
    if (!link_)
        return;
    input_ += link_->readAll();
    if (modem_ && !carrier_)
        handleModem();
    // This checks carrier_ again, so bytes that follow a dial line in the same read reach parse()
    // at once.
    if (!modem_ || carrier_)
        parse();
}

void PanelSimulator::handleModem()
{
    // Command lines end with CR; a dial is answered after the line is complete.
    for (;;) {
        const int cr = input_.indexOf('\r');
        // An incomplete line stays in input_ until its CR arrives.
        if (cr < 0)
            return;
        const QByteArray line = input_.left(cr).trimmed();
        input_.remove(0, cr + 1);
        modemInput_ += line + '\r';
        if (line.toUpper().startsWith("ATD")) {
            link_->write("\r\nCONNECT 9600\r\n");
            carrier_ = true;
            if (carrierLine_)
                carrierLine_->setCarrier(true);
            // The rest of the input is left for parse(); lines without AT are logged but get no
            // answer.
            return;
        }
        if (line.toUpper().startsWith("AT"))
            link_->write("\r\nOK\r\n");
    }
}

void PanelSimulator::parse()
{
    for (;;) {
        // Find a header: two sync bytes followed by eight bytes whose CRC checks.
        const int start = input_.indexOf(QByteArray("\xA5\x53", 2));
        if (start < 0) {
            // A trailing A5 is kept because it may be the first half of a sync pair split across
            // reads.
            if (input_.endsWith('\xA5'))
                input_ = input_.right(1);
            else
                input_.clear();
            return;
        }
        input_.remove(0, start);
        if (input_.size() < 10)
            return;
        Cabecera header{};
        const bool headerOk = ComprobarCabecera(header, span(input_.left(10)));
        // A bad header is logged with headerOk false and no data; dropping one byte moves the
        // search to the next A5 53 pair.
        if (!headerOk) {
            ReceivedFrame bad;
            bad.header = input_.left(10);
            received_.append(bad);
            emit frameReceived();
            input_.remove(0, 1); // resynchronise past this sync pair
            continue;
        }
        // The length byte sits at offset 4, so a frame is at most 10 + 255 bytes.
        const int length = static_cast<std::uint8_t>(input_[4]);
        if (input_.size() < 10 + length)
            return;
        ReceivedFrame frame;
        frame.header = input_.left(10);
        frame.data = input_.mid(10, length);
        frame.headerOk = true;
        // A frame whose data CRC fails is still logged and handled; carryOut() ignores it.
        frame.dataOk = ComprobarBloque(span(frame.data), length);
        input_.remove(0, 10 + length);
        received_.append(frame);
        emit frameReceived();
        handle(frame);
    }
}

void PanelSimulator::send(const QByteArray &bytes)
{
    if (link_)
        link_->write(bytes);
}

void PanelSimulator::handle(const ReceivedFrame &frame)
{
    // While silent or detached, neither the fault queue nor the delay queue is consumed.
    if (!link_ || silent_)
        return;
    const Fault fault = faults_.isEmpty() ? Fault::Silent : faults_.first();
    const bool faulty = !faults_.isEmpty();
    if (faulty)
        faults_.removeFirst();
    // The base delay plus the next queued one: with a base of 200 and a queue {50}, the first
    // request waits 250 ms and later ones 200 ms.
    const int delay = replyDelay_ + (delays_.isEmpty() ? 0 : delays_.takeFirst());
    if (faulty && fault == Fault::StaleBefore && frame.dataOk) {
        // The stray goes at once, whenever the reply follows.
        const auto at = [&frame](int i) { return static_cast<std::uint8_t>(frame.header[i]); };
        const int sequence = replySequence_ >= 0 ? replySequence_ : at(7);
        // The stray frame's sequence is one less than the reply's: 5 gives 4, while 1 or 0 give
        // 255.
        const int previous = sequence <= 1 ? 255 : sequence - 1;
        // As long as a read reply would be, with other records; an acknowledgement's stray
        // carries a data part of its own.
        const bool isRead = at(6) == kLeer || at(6) == kLeer701;
        const auto data = [&frame](int i) { return static_cast<std::uint8_t>(frame.data.size() > i ? frame.data[i] : 0); };
        const BlockKey key{data(0), data(1), data(2), data(3)};
        // Without a read, 10 bytes of 0xEE plus the CRC give a 12-byte data part.
        const qsizetype length = isRead ? recordsOf(key).size() : 10;
        const QByteArray stale = withCrc(QByteArray(length, '\xEE'));
        link_->write(replyHeader(at(3), address_, int(stale.size()), at(6), previous) + stale);
    }
    if (delay <= 0) {
        carryOut(frame, fault, faulty);
        return;
    }
    ++delayed_;
    // The lambda holds its own copy of the frame; delayed_ drops even when a closed link skips the
    // work.
    QTimer::singleShot(delay, this, [this, frame, fault, faulty] {
        --delayed_;
        if (link_ && link_->isOpen())
            carryOut(frame, fault, faulty);
    });
}

void PanelSimulator::carryOut(const ReceivedFrame &frame, Fault fault, bool faulty)
{
    // A Silent fault also means a write is never stored.
    if (faulty && fault == Fault::Silent)
        return;
    // A panel ignores frames with a bad data part and frames for other addresses.
    if (!frame.dataOk)
        return;
    const auto &h = frame.header;
    const int destination = static_cast<std::uint8_t>(h[2]);
    // The destination must equal address_ exactly; the code grants 0xFF no exception.
    if (destination != address_)
        return;
    const int source = static_cast<std::uint8_t>(h[3]);
    const int command = static_cast<std::uint8_t>(h[6]);
    const int sequence = replySequence_ >= 0 ? replySequence_ : static_cast<std::uint8_t>(h[7]);

    const bool isRead = command == kLeer || command == kLeer701;
    const bool isWrite = command == kEscribir || command == kEscribir701;
    // The data must hold the 8 selector and parameter bytes plus the 2 CRC bytes; other commands
    // get no answer.
    if (frame.data.size() < 8 + 2 || (!isRead && !isWrite))
        return;
    const BlockKey key{static_cast<std::uint8_t>(frame.data[0]), static_cast<std::uint8_t>(frame.data[1]),
                       static_cast<std::uint8_t>(frame.data[2]), static_cast<std::uint8_t>(frame.data[3])};

    if (isWrite) {
        // The records lie between the 8-byte prefix and the CRC: a 20-byte data part stores 10.
        blocks_[key] = frame.data.mid(8, frame.data.size() - 8 - 2);
        if (key.type == kGeneralEventsBlock)
            storeGeneralEvent(key.p1, blocks_[key]);
        // An acknowledgement has no data part, so the data faults change nothing in it.
        reply(replyHeader(source, address_, 0, command, sequence), {}, fault, faulty);
        return;
    }
    QByteArray records = recordsOf(key);
    if (faulty && fault == Fault::ShortRecords)
        records.chop(records.size() / 2);
    const QByteArray data = withCrc(records);
    reply(replyHeader(source, address_, data.size(), command, sequence), data, fault, faulty);
}

QByteArray PanelSimulator::recordsOf(const BlockKey &key) const
{
    QByteArray records;
    if (blocks_.contains(key)) {
        // A stored block wins, even for type 255.
        records = blocks_.value(key); // also a model block set by hand, of any length
    } else if (key.type == 255) {
        records = modelText_.left(kModelRecordBytes);
        records.append(QByteArray(kModelRecordBytes - records.size(), '\0'));
    } else {
        records = QByteArray(unknownBlockSize_, '\0');
    }
    if (key.type == kGeneralEventsBlock && generalEvents_.contains(key.p1)) {
        // Event i is written big-endian at offset 2i, padding with zeros if needed: i = 3 with
        // 0x0102 sets bytes 6 and 7 to 01 and 02.
        const int at = 2 * key.p1;
        if (records.size() < at + 2)
            records.append(QByteArray(at + 2 - records.size(), '\0'));
        const int value = generalEvents_.value(key.p1);
        records[at] = char(value >> 8);
        records[at + 1] = char(value & 0xFF);
    }
    return records;
}

void PanelSimulator::storeGeneralEvent(int i, const QByteArray &records)
{
    const int at = 2 * i;
    // Removing first means a block too short to reach offset 2i leaves the event unwritten (-1).
    generalEvents_.remove(i);
    if (records.size() >= at + 2)
        generalEvents_[i] = static_cast<std::uint8_t>(records[at]) * 256 + static_cast<std::uint8_t>(records[at + 1]);
}

void PanelSimulator::reply(const QByteArray &header, const QByteArray &data, Fault fault, bool faulty)
{
    QByteArray h = header;
    QByteArray d = data;
    const auto at = [&header](int i) { return static_cast<std::uint8_t>(header[i]); };
    if (faulty) {
        switch (fault) {
        case Fault::CorruptHeaderCrc: h[8] = char(h[8] ^ 0x5A); break;
        case Fault::CorruptDataCrc:
            if (!d.isEmpty())
                d[d.size() - 1] = char(d[d.size() - 1] ^ 0x5A);
            break;
        // The header still announces the full length; up to three trailing bytes go.
        case Fault::ShortData: d.chop(std::min<qsizetype>(d.size(), 3)); break;
        case Fault::EmptyReply:
            // The header is rebuilt with L = 0, keeping its addresses, command and sequence.
            h = replyHeader(at(2), at(3), 0, at(6), at(7));
            d.clear();
            break;
        // The junk and the reply go out in one write.
        case Fault::JunkBefore: h.prepend(junk_); break;
        case Fault::Silent: return;
        case Fault::StaleBefore: // sent on receipt
        case Fault::ShortRecords:
        case Fault::None: break;
        }
    }
    link_->write(h + d);
}

} // namespace varnel::sim

/*
 * Simulates a polled fire panel on a link: bytes arriving on the link are collected, split into
 * frames at the A5 53 sync pair, and each frame is logged and, if it is a good frame from the PC
 * to this panel, answered. handle() filters and records keys, then answer() chooses the reply,
 * which statusFrame(), incidentFrame() or textFrame() builds through the shared frame builder and
 * write() sends byte by byte. Every reply frame takes the next value of one sequence counter, and
 * pcAddress_ remembers where the unasked sendStatus(), sendIncident() and sendText() frames go.
 */
#include "DuvanePanel.h"

#include "DuvaneFormat.h"
#include "HostError.h"
#include "MonitorFrames.h"
#include "comunicaciones.h"

#include <QTimer>

#include <algorithm>

namespace varnel::sim {

namespace {

// Views the bytes of a QByteArray as unsigned bytes without copying; the view is only valid while
// the array is unchanged.
std::span<const std::uint8_t> span(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<std::size_t>(b.size())};
}

// Returns the unsigned byte at i, or -1 past the end, so a short frame yields -1 fields instead of
// reading out of range.
int at(const QByteArray &b, int i)
{
    return i < b.size() ? static_cast<std::uint8_t>(b[i]) : -1;
}

// Copies at most kTextWidth bytes of text into data at from; the rest of the field keeps whatever
// was there, which is 0 in every caller.
void putText(std::vector<std::uint8_t> &data, std::size_t from, const QByteArray &text)
{
    const auto n = std::min<std::size_t>(duvane::kTextWidth, std::size_t(text.size()));
    std::copy_n(text.constData(), n, data.begin() + std::ptrdiff_t(from));
}

} // namespace

DuvanePanel::DuvanePanel(QObject *parent) : QObject(parent) {}

// Detaching first drops the connections and buffered input of any earlier link; bytes already
// waiting are parsed at once, since readyRead would not be emitted again for them.
void DuvanePanel::attach(varnel::Link *link)
{
    detach();
    link_ = link;
    connect(link, &varnel::Link::readyRead, this, &DuvanePanel::onReadyRead);
    if (link->bytesAvailable() > 0)
        onReadyRead();
}

void DuvanePanel::detach()
{
    if (link_)
        disconnect(link_, nullptr, this, nullptr);
    link_ = nullptr;
    input_.clear();
}

QList<int> DuvanePanel::commands() const
{
    QList<int> out;
    for (const DuvaneRequest &r : received_)
        if (r.crcOk)
            out.append(r.command);
    return out;
}

void DuvanePanel::clearLog()
{
    received_.clear();
    keys_.clear();
}

void DuvanePanel::onReadyRead()
{
    if (!link_)
        return;
    input_ += link_->readAll();
    parse();
}

void DuvanePanel::parse()
{
    for (;;) {
        // Every pass starts by looking for the sync pair; everything before it is dropped as
        // noise.
        const int start = int(input_.indexOf(QByteArray("\xA5\x53", 2)));
        if (start < 0) {
            // A trailing A5 may be the first half of a sync pair split across reads, so it is
            // kept; anything else without a sync pair is thrown away.
            input_ = input_.endsWith('\xA5') ? input_.right(1) : QByteArray();
            return;
        }
        input_.remove(0, start);
        if (input_.size() < 10)
            return;
        comunicaciones::Cabecera header{};
        DuvaneRequest request;
        // A header that fails its check is logged as 10 raw bytes with crcOk false, and only one
        // byte is dropped, so a real sync pair inside those 10 bytes is still found on the next
        // pass.
        if (!comunicaciones::ComprobarCabecera(header, span(input_.left(10)))) {
            request.bytes = input_.left(10);
            received_.append(request);
            emit requestReceived();
            input_.remove(0, 1);  // look for the next sync pair past this one
            continue;
        }
        // Byte 4 is the length of the data part including its 2 CRC bytes; the loop returns and
        // waits for more input until the whole frame is there.
        const int length = at(input_, 4);
        if (input_.size() < 10 + length)
            return;
        request.bytes = input_.left(10 + length);
        input_.remove(0, 10 + length);
        request.destination = at(request.bytes, 2);
        request.source = at(request.bytes, 3);
        request.function = at(request.bytes, 5);
        request.command = at(request.bytes, 6);
        request.sequence = at(request.bytes, 7);
        const QByteArray part = request.bytes.mid(10);
        // A header-only frame counts as good; with length 3 or more the first data byte is kept,
        // for example the key code of a key command.
        request.crcOk = length == 0 || comunicaciones::ComprobarBloque(span(part), length);
        if (request.crcOk && length > 2)
            request.data = at(part, 0);
        received_.append(request);
        handle(request);
        emit requestReceived();
    }
}

// Only good frames from the PC addressed to this panel, to 0xFF or to 0 go further. Keys are
// recorded before the silent check, so they are logged even when nothing is answered.
void DuvanePanel::handle(const DuvaneRequest &request)
{
    if (!request.crcOk || request.function != duvane::kFunctionFromPc)
        return;
    const int to = request.destination;
    if (to != address_ && to != 0xFF && to != 0)
        return;
    if (request.command == duvane::CommandKey || request.command == duvane::CommandKeyToAll)
        keys_.append({request.command, std::max(request.data, 0), to});
    // Frames to address 0 go to every panel, and none answers them.
    if (silent_ || to == 0)
        return;
    // Recorded only for frames that will be answered, so unasked frames go to the PC that last
    // polled.
    pcAddress_ = request.source;
    if (replyDelay_ <= 0) {
        answer(request);
        return;
    }
    // The request is copied into the lambda because the caller's copy is gone by the time the
    // timer fires; the link and the silent flag are checked again then, since either may have
    // changed.
    QTimer::singleShot(replyDelay_, this, [this, request] {
        if (link_ && !silent_)
            answer(request);
    });
}

void DuvanePanel::answer(const DuvaneRequest &request)
{
    // A poll is answered with the first queued text, which is removed, and otherwise with a
    // status. An incident request with a number from 1 to the count gets that incident, any other
    // number a status; other commands get no answer.
    switch (request.command) {
    case duvane::CommandPoll:
    case duvane::CommandPollDialog:
        if (!texts_.isEmpty()) {
            write(textFrame(request.source, texts_.takeFirst()));
            return;
        }
        write(statusFrame(request.source));
        return;
    case duvane::CommandKey:
        write(statusFrame(request.source));
        return;
    case duvane::CommandIncident:
        if (!answerIncidents_)
            return;
        if (request.data >= 1 && request.data <= incidents_.size())
            write(incidentFrame(request.source, request.data));
        else
            write(statusFrame(request.source));
        return;
    default:
        return;
    }
}

// Not const because each status consumes the first queued set of status flags. The incident count
// is sent mod 256: 300 incidents report 44. The sequence byte wraps through the cast, so counter
// value 256 goes out as 0.
QByteArray DuvanePanel::statusFrame(int destination)
{
    std::vector<std::uint8_t> data(duvane::StatusData::size, 0);
    data[duvane::StatusData::incidentNumber] = std::uint8_t(incidents_.size() & 0xFF);
    data[duvane::StatusData::messageCode] = std::uint8_t(statusCode_);
    data[duvane::StatusData::statusFlags] = std::uint8_t(flags_.isEmpty() ? 0 : flags_.takeFirst());
    const ::sim::FrameHead head{std::uint8_t(destination), std::uint8_t(address_), std::uint8_t(sequence_++)};
    const ::sim::Frame f = ::sim::dataFrame(head, duvane::kFunctionFromPanel, duvane::KindStatus, data);
    return QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
}

QByteArray DuvanePanel::incidentFrame(int destination, int number) const
{
    // number is 1-based; both callers check it is between 1 and the incident count first.
    const DuvaneIncident &incident = incidents_[number - 1];
    std::vector<std::uint8_t> data(duvane::IncidentData::size, 0);
    data[duvane::IncidentData::incidentNumber] = std::uint8_t(number);
    data[duvane::IncidentData::messageCode] = std::uint8_t(incident.messageCode);
    data[duvane::IncidentData::panel] = std::uint8_t(incident.panel);
    data[duvane::IncidentData::loop] = std::uint8_t(incident.loop);
    data[duvane::IncidentData::zone] = std::uint8_t(incident.zone);
    data[duvane::IncidentData::address] = std::uint8_t(incident.address);
    data[duvane::IncidentData::detail] = std::uint8_t(incident.detail);
    putText(data, duvane::IncidentData::text, incident.text);
    const ::sim::FrameHead head{std::uint8_t(destination), std::uint8_t(address_), std::uint8_t(sequence_++)};
    const ::sim::Frame f = ::sim::dataFrame(head, duvane::kFunctionFromPanel, duvane::KindIncident, data);
    return QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
}

QByteArray DuvanePanel::textFrame(int destination, const Text &text) const
{
    std::vector<std::uint8_t> data(duvane::TextData::size, 0);
    putText(data, duvane::TextData::text1, text.line1);
    putText(data, duvane::TextData::text2, text.line2);
    const ::sim::FrameHead head{std::uint8_t(destination), std::uint8_t(address_), std::uint8_t(sequence_++)};
    const ::sim::Frame f = ::sim::dataFrame(head, duvane::kFunctionFromPanel, duvane::KindText, data);
    return QByteArray(reinterpret_cast<const char *>(f.data()), qsizetype(f.size()));
}

void DuvanePanel::sendStatus()
{
    write(statusFrame(pcAddress_));
}

void DuvanePanel::sendIncident(int number)
{
    if (number >= 1 && number <= incidents_.size())
        write(incidentFrame(pcAddress_, number));
}

void DuvanePanel::sendText(const QByteArray &line1, const QByteArray &line2)
{
    write(textFrame(pcAddress_, {line1, line2}));
}

// Sends one byte per write call; a HostError from the link loses the rest of the frame without
// reaching the caller.
void DuvanePanel::write(const QByteArray &frame)
{
    if (!link_)
        return;
    try {
        for (char b : frame)
            link_->write(QByteArray(1, b));
    } catch (const varnel::HostError &) {
        // A line that is down loses the frame, as a real one would.
    }
}

} // namespace varnel::sim

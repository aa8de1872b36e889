/*
 * Decodes and builds the second brand's link frames for the three exported functions. RXDecoder
 * takes one byte per call into a single process-wide Receiver: ten header bytes that begin with
 * two sync bytes, then, if the header's length byte is not zero, that many data bytes, the last
 * two of them a CRC. A checked frame goes through decode, which writes the shared DecodedFrame and
 * chooses the result. TXDecoder picks the data byte for a command, and build writes the header,
 * data and CRC into the one static ReplyBuffer.
 */
#include "DuvaneProtocol.h"

#include "DuvaneFormat.h"
#include "comunicaciones.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace duvane {

namespace {

struct Receiver {
    std::array<std::uint8_t, 10> header{};
    int headerCount = 0;
    std::array<std::uint8_t, 255> data{};
    int dataCount = 0;
    DecodedFrame frame{};  // fields of earlier frames stay until a frame rewrites them
};

Receiver receiver;
// Every build overwrites this buffer, so a caller must use a returned frame before the next
// TXDecoder call.
ReplyBuffer replyBuffer{};

// Copies bytes up to kTextWidth or up to the first zero, whichever comes first, then zero-fills
// the rest of `to`; "AB" followed by a zero gives 'A', 'B' and then only zeros.
void copyText(char (&to)[PROTOCOL_TEXT_SIZE], const std::uint8_t *from)
{
    std::size_t n = 0;
    while (n < kTextWidth && from[n] != 0) {
        to[n] = static_cast<char>(from[n]);
        ++n;
    }
    std::fill(to + n, to + PROTOCOL_TEXT_SIZE, '\0');
}

// A frame whose checksums matched: what it says, as a result.
std::int32_t decode(std::uint8_t ownAddress)
{
    const auto &h = receiver.header;
    const int length = h[4];
    // The length byte counts the data bytes plus their two-byte CRC, so a length of 5 leaves 3
    // data bytes, which is just enough for a status; lengths 0 and 1 leave none.
    const std::size_t size = length >= 2 ? std::size_t(length - 2) : 0;
    const std::uint8_t *d = receiver.data.data();
    // A frame addressed to another panel (0xFF counts as for everyone) or not sent by a panel is
    // ignored, and every frame field keeps its earlier value.
    if ((h[2] != ownAddress && h[2] != 0xFF) || h[5] != kFunctionFromPanel)
        return ResultIgnored;
    DecodedFrame &f = receiver.frame;
    std::int32_t result = ResultIgnored;
    switch (h[6]) {
    case KindStatus:
        // A data part shorter than its kind needs is ignored rather than read past; a longer one
        // is accepted and its extra bytes go unread.
        if (size < StatusData::size)
            return ResultIgnored;
        f.incidentNumber = d[StatusData::incidentNumber];
        f.messageCode = d[StatusData::messageCode];
        f.statusFlags = d[StatusData::statusFlags];
        result = ResultStatus;
        break;
    case KindIncident:
        if (size < IncidentData::size)
            return ResultIgnored;
        f.incidentNumber = d[IncidentData::incidentNumber];
        f.messageCode = d[IncidentData::messageCode];
        f.panel = d[IncidentData::panel];
        f.loop = d[IncidentData::loop];
        f.zone = d[IncidentData::zone];
        f.address = d[IncidentData::address];
        f.detail = d[IncidentData::detail];
        copyText(f.text1, d + IncidentData::text);
        result = ResultIncident;
        break;
    case KindText:
        if (size < TextData::size)
            return ResultIgnored;
        copyText(f.text1, d + TextData::text1);
        copyText(f.text2, d + TextData::text2);
        result = ResultText;
        break;
    default:
        return ResultIgnored;
    }
    // Header fields are written only for frames that decode to a status, an incident or a text.
    f.subCode = h[6];
    f.destination = h[2];
    f.source = h[3];
    f.sequence = h[7];
    f.hasData = length != 0;
    return result;
}

const ReplyBuffer *build(std::uint8_t source, std::uint8_t destination, std::uint8_t command,
                         std::uint8_t sequence, const std::uint8_t *data, std::size_t size)
{
    // A length of zero marks a header-only frame, as for the poll commands; otherwise it covers
    // the data plus its two CRC bytes.
    const std::uint8_t length = size == 0 ? 0 : static_cast<std::uint8_t>(size + 2);
    const comunicaciones::Cabecera header =
        comunicaciones::CabeceraEnlace(destination, source, length, kFunctionFromPc, command, sequence);
    std::uint32_t n = 0;
    for (std::uint8_t b : header)
        replyBuffer.bytes[n++] = b;
    if (size > 0) {
        std::memcpy(replyBuffer.bytes + n, data, size);
        n += std::uint32_t(size);
        // The data CRC starts from 0 and is stored low byte first.
        const std::uint16_t crc = comunicaciones::Crc16Buffer(0, std::span(data, size));
        replyBuffer.bytes[n++] = static_cast<std::uint8_t>(crc & 0xFF);
        replyBuffer.bytes[n++] = static_cast<std::uint8_t>(crc >> 8);
    }
    replyBuffer.count = n;
    return &replyBuffer;
}

} // namespace

const char *ProtocolName()
{
    return kProtocolName;
}

DecodedFrame RXDecoder(uint8_t byte, uint8_t ownAddress, uint8_t /*peerAddress*/)
{
    Receiver &r = receiver;
    // Each call returns byte taken unless it ends a frame; the other fields are whatever decode
    // last wrote.
    r.frame.result = DecodeByteTaken;
    if (r.headerCount < 10) {
        // Only the two sync bytes are checked one at a time; after a mismatch the count restarts,
        // so the next byte is tried as the first sync.
        const bool syncBroken = (r.headerCount == 0 && byte != comunicaciones::kSync1)
            || (r.headerCount == 1 && byte != comunicaciones::kSync2);
        if (syncBroken) {
            r.headerCount = 0;
            r.frame.result = DecodeError;
            return r.frame;
        }
        r.header[std::size_t(r.headerCount++)] = byte;
        if (r.headerCount < 10)
            return r.frame;
        comunicaciones::Cabecera checked{};
        if (!comunicaciones::ComprobarCabecera(checked, r.header)) {
            r.headerCount = 0;
            r.frame.result = DecodeError;
        } else if (r.header[4] == 0) {
            r.headerCount = 0;
            r.frame.result = decode(ownAddress);
        }
        r.dataCount = 0;
        return r.frame;
    }
    // The length is one byte, so at most 255 bytes are stored, and data never runs past its 255
    // slots.
    r.data[std::size_t(r.dataCount++)] = byte;
    const int length = r.header[4];
    // A length of 1 leaves no room for the CRC: two bytes are still taken, then it fails.
    if (r.dataCount < std::max(length, 2))
        return r.frame;
    // A frame of length 1 fails here without a CRC check because it holds no CRC.
    const bool dataOk = length >= 2
        && comunicaciones::ComprobarBloque(std::span(r.data.data(), std::size_t(length)), length);
    r.headerCount = 0;
    r.dataCount = 0;
    r.frame.result = dataOk ? decode(ownAddress) : DecodeError;
    return r.frame;
}

// Only the low byte of each argument is sent: the key commands send dataByte and the incident
// command sends extra. An unknown command builds nothing.
const ReplyBuffer *TXDecoder(int32_t dataByte, int32_t srcAddr, int32_t dstAddr, int32_t cmd,
                             int32_t seq, int32_t /*lenByte*/, int32_t extra)
{
    const auto low = [](int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const std::uint8_t command = low(cmd);
    std::uint8_t data = 0;
    switch (command) {
    case CommandPoll:
    case CommandPollDialog:
        return build(low(srcAddr), low(dstAddr), command, low(seq), nullptr, 0);
    case CommandKey:
    case CommandKeyToAll:
        data = low(dataByte);
        return build(low(srcAddr), low(dstAddr), command, low(seq), &data, 1);
    case CommandIncident:
        data = low(extra);
        return build(low(srcAddr), low(dstAddr), command, low(seq), &data, 1);
    default:
        return nullptr;
    }
}

} // namespace duvane

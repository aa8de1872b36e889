/*
 * Decodes the monitoring link one byte at a time. feed walks a state machine through two sync
 * bytes, eight more header bytes and, when the length byte is not 0, that many data bytes, keeping
 * everything in state_ between calls. checkHeader and checkData check a finished part and pass a
 * sound frame to deliver, which filters by destination and fills the shared record. Panel messages
 * then go to decodePanelMessage, whose readers all go through dataByte so that nothing past the
 * frame's own data is read.
 */
#include "FrameReceiver.h"

#include "comunicaciones.h"

#include <cstring>
#include <span>

namespace protocol {

namespace {
// A destination byte of 0xFF is accepted by deliver whatever ownAddress is.
constexpr std::uint8_t kBroadcast = 0xFF;
constexpr std::size_t kEventTextFirst = 14;    // zone name, up to 20 characters
constexpr std::size_t kEventTextSecond = 34;   // point name, appended
constexpr std::size_t kEventTextPiece = 20;
} // namespace

DecodedFrame FrameReceiver::feed(std::uint8_t byte, std::uint8_t ownAddress)
{
    DecodedFrame &frame = state_.frame;
    // A byte that ends no frame reports DecodeByteTaken, while the rest of the record still holds
    // the last frame's fields; errors and deliveries overwrite it below.
    frame.result = DecodeByteTaken;
    switch (state_.state) {
    // A byte that does not match its sync byte is not looked at again as a start of frame.
    case 0:
    case 1: {
        const std::uint8_t expected = state_.state == 0 ? comunicaciones::kSync1
                                                        : comunicaciones::kSync2;
        if (byte == expected) {
            state_.header[static_cast<std::size_t>(state_.state)] = byte;
            ++state_.state;
        } else {
            state_.state = 0;
            frame.result = DecodeError;
        }
        break;
    }
    // Each header byte lands at the index equal to the state: 2 destination, 3 source, 4 length, 5
    // function, 6 sub-code, 7 sequence.
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
        state_.header[static_cast<std::size_t>(state_.state)] = byte;
        ++state_.state;
        break;
    case 9:
        state_.header[9] = byte;
        checkHeader(ownAddress);
        break;
    // Takes every data byte but the last: for a length byte of 6, that is five bytes here and then
    // one in state 11.
    case 10:
        state_.data[static_cast<std::size_t>(state_.count++)] = byte;
        // A length byte of 1 leaves no room for the CRC; the frame still takes two bytes
        // and then fails its check, and never runs past the buffer.
        if (state_.count >= length() - 1)
            state_.state = 11;
        break;
    case 11:
        state_.data[static_cast<std::size_t>(state_.count++)] = byte;
        checkData(ownAddress);
        break;
    // A state outside 0 to 11 does not arise from the steps above; it is reset like a failed
    // frame.
    default:
        state_.state = 0;
        state_.count = 0;
        frame.result = DecodeError;
        break;
    }
    return frame;
}

void FrameReceiver::checkHeader(std::uint8_t ownAddress)
{
    comunicaciones::Cabecera copy{};
    if (!comunicaciones::ComprobarCabecera(copy, state_.header)) {
        state_.state = 0;
        state_.frame.result = DecodeError;
    } else if (length() != 0) {
        state_.state = 10;
        state_.count = 0;
    } else {
        state_.state = 0;
        deliver(ownAddress);
    }
}

void FrameReceiver::checkData(std::uint8_t ownAddress)
{
    // The span holds every byte taken, the CRC included.
    const bool valid = comunicaciones::ComprobarBloque(
        std::span<const std::uint8_t>(state_.data.data(), static_cast<std::size_t>(state_.count)),
        length());
    if (valid)
        deliver(ownAddress);
    else
        state_.frame.result = DecodeError;
    // Reset whatever the outcome, so the next byte is looked at as a first sync byte.
    state_.count = 0;
    state_.state = 0;
}

void FrameReceiver::deliver(std::uint8_t ownAddress)
{
    DecodedFrame &frame = state_.frame;
    const auto &h = state_.header;
    if (h[2] != ownAddress && h[2] != kBroadcast) {
        frame.result = DecodeOtherAddress;
        return;
    }
    // result takes the function code byte itself, such as 26 for a panel message or 28 for a PC
    // reply.
    frame.result = h[5];
    frame.subCode = h[6];
    frame.destination = h[2];
    frame.source = h[3];
    frame.sequence = h[7];
    frame.hasData = length() != 0 ? 1 : 0;
    if (length() != 0 && h[5] == FunctionPanelMessage)
        decodePanelMessage();
}

void FrameReceiver::decodePanelMessage()
{
    DecodedFrame &frame = state_.frame;
    const int subCode = state_.header[6];
    // Sub-codes other than 0, 2 and 15 to 20 decode nothing, so the text and event fields keep
    // older values.
    if (subCode == PanelMessageDisplayLines) {
        copyText(frame.text1, 0);
        copyText(frame.text2, 40);
    } else if (subCode == PanelMessageFourTexts) {
        copyText(frame.text1, 0);
        copyText(frame.text2, 40);
        copyText(frame.text3, 80);
        copyText(frame.text4, 120);
    } else if (subCode >= PanelMessageOtherEvent && subCode <= PanelMessageCallPointAlarm) {
        // Data bytes 4 and 7 to 10 are not copied into the record.
        frame.panel = dataByte(0);
        frame.loop = dataByte(1);
        frame.zone = dataByte(2);
        frame.address = dataByte(3);
        frame.hour = dataByte(5);
        frame.minute = dataByte(6);
        frame.detail = dataByte(11);
        frame.eventByte7 = dataByte(12);
        frame.eventByte8 = dataByte(13);
        joinEventText();
    }
}

// Only the frame's own data bytes count; past them (CRC, bytes of older frames) reads as 0.
std::uint8_t FrameReceiver::dataByte(std::size_t index) const
{
    // The last two bytes are the CRC: a length byte of 6 gives indices 0 to 3, and a length of 0,
    // 1 or 2 gives none.
    const int dataBytes = length() - 2;
    if (dataBytes <= 0 || index >= static_cast<std::size_t>(dataBytes))
        return 0;
    return state_.data[index];
}

void FrameReceiver::copyText(char (&text)[PROTOCOL_TEXT_SIZE], std::size_t first) const
{
    // Cleared first, so the text ends at its first zero byte or after 40 characters, and byte 41
    // stays 0.
    std::memset(text, 0, sizeof text);
    for (std::size_t i = 0; i < PROTOCOL_TEXT_CHARACTERS; ++i) {
        const std::uint8_t c = dataByte(first + i);
        if (c == 0)
            break;
        text[i] = static_cast<char>(c);
    }
}

// Zone name and point name share text1: a short zone name leaves more room for the point name.
void FrameReceiver::joinEventText()
{
    char (&text)[PROTOCOL_TEXT_SIZE] = state_.frame.text1;
    std::memset(text, 0, sizeof text);
    std::size_t n = 0;
    for (std::size_t i = 0; i < kEventTextPiece; ++i) {
        const std::uint8_t c = dataByte(kEventTextFirst + i);
        if (c == 0)
            break;
        text[n++] = static_cast<char>(c);
    }
    // The point name follows straight after the zone name: "STAIRS" and "MODULE 40" give
    // "STAIRSMODULE 40". This loop stops at a zero byte, at the end of the data, or at 40
    // characters in all.
    for (std::size_t i = kEventTextSecond; n < PROTOCOL_TEXT_CHARACTERS; ++i) {
        const std::uint8_t c = dataByte(i);
        if (c == 0)
            break;
        text[n++] = static_cast<char>(c);
    }
}

} // namespace protocol

/*
 * Builds the PC's reply frames. buildReply checks the command against those this brand sends and
 * writes the ten-byte header from CabeceraEnlace. For a panel view with a non-zero length byte, it
 * adds four data bytes and their CRC.
 */
#include "ReplyBuilder.h"

#include "comunicaciones.h"

#include <algorithm>
#include <span>

namespace protocol {

namespace {
std::uint8_t low(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

void putCrc(std::uint8_t *at, std::uint16_t crc)
{
    // Low byte first: a CRC of 0xB75C is written as 5C B7.
    at[0] = static_cast<std::uint8_t>(crc & 0xFF);
    at[1] = static_cast<std::uint8_t>(crc >> 8);
}
} // namespace

bool buildReply(ReplyBuffer &buffer, std::int32_t dataByte, std::int32_t srcAddr,
                std::int32_t dstAddr, std::int32_t cmd, std::int32_t seq, std::int32_t lenByte)
{
    const std::uint8_t command = low(cmd);
    bool withData = false;
    switch (command) {
    case LinkAcknowledge:
    case LinkFirstAcknowledge:
    case LinkReset:
    case LinkSoundersOn:
    case LinkSoundersSilence:
    case LinkSilenceBuzzer:
    case LinkAutosearchAnswer:
        break;
    case LinkPanelView:
        withData = low(lenByte) != 0;
        break;
    default:
        // Returns before anything is written, so the previous frame stays as it was.
        return false;
    }

    std::uint8_t *b = buffer.bytes;
    // The length byte is sent as given: the four data bytes below go out whatever it announces.
    const comunicaciones::Cabecera header = comunicaciones::CabeceraEnlace(
        low(dstAddr), low(srcAddr), low(lenByte), FunctionPcReply, command, low(seq));
    std::copy(header.begin(), header.end(), b);
    buffer.count = 10;
    if (withData) {
        // Three 0xFF bytes, then the data byte: a dataByte of 3 gives FF FF FF 03.
        b[10] = 0xFF;
        b[11] = 0xFF;
        b[12] = 0xFF;
        b[13] = low(dataByte);
        putCrc(b + 14, comunicaciones::Crc16Buffer(0, std::span<const std::uint8_t>(b + 10, 4)));
        buffer.count = 16;
    }
    return true;
}

} // namespace protocol

#include "ReplyBuilder.h"

#include "comunicaciones.h"

#include <span>

namespace protocol {

namespace {
std::uint8_t low(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

void putCrc(std::uint8_t *at, std::uint16_t crc)
{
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
        return false;
    }

    std::uint8_t *b = buffer.bytes;
    b[0] = comunicaciones::kSync1;
    b[1] = comunicaciones::kSync2;
    b[2] = low(dstAddr);
    b[3] = low(srcAddr);
    // Sent as given: the four data bytes below go out whatever it announces.
    b[4] = low(lenByte);
    b[5] = FunctionPcReply;
    b[6] = command;
    b[7] = low(seq);
    putCrc(b + 8, comunicaciones::Crc16Cabecera(0, std::span<const std::uint8_t>(b, 8)));
    buffer.count = 10;
    if (withData) {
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

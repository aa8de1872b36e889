// The library's three entry points, over one receiver and one reply buffer per process.
#include "FrameReceiver.h"
#include "ProtocolLibrary.h"
#include "ReplyBuilder.h"

namespace {
constinit protocol::FrameReceiver receiver;
constinit ReplyBuffer replyBuffer{};
} // namespace

extern "C" {

const char *ProtocolName(void)
{
    return "Varnel";
}

DecodedFrame RXDecoder(uint8_t byte, uint8_t ownAddress, uint8_t /*peerAddress*/)
{
    return receiver.feed(byte, ownAddress);
}

const ReplyBuffer *TXDecoder(int32_t dataByte, int32_t srcAddr, int32_t dstAddr, int32_t cmd,
                             int32_t seq, int32_t lenByte, int32_t /*extra*/)
{
    return protocol::buildReply(replyBuffer, dataByte, srcAddr, dstAddr, cmd, seq, lenByte)
               ? &replyBuffer
               : nullptr;
}

} // extern "C"

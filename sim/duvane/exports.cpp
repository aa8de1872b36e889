// The test library's three entry points, under the names every brand's library exports.
#include "DuvaneProtocol.h"

extern "C" {

const char *ProtocolName(void)
{
    return duvane::ProtocolName();
}

DecodedFrame RXDecoder(uint8_t byte, uint8_t ownAddress, uint8_t peerAddress)
{
    return duvane::RXDecoder(byte, ownAddress, peerAddress);
}

const ReplyBuffer *TXDecoder(int32_t dataByte, int32_t srcAddr, int32_t dstAddr, int32_t cmd,
                             int32_t seq, int32_t lenByte, int32_t extra)
{
    return duvane::TXDecoder(dataByte, srcAddr, dstAddr, cmd, seq, lenByte, extra);
}

} // extern "C"

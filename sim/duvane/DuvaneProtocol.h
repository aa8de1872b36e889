#pragma once
// The second brand's protocol, behind the three functions every brand's library exports. Kept
// apart from the exports so that tests can put these functions into the monitor's protocol
// table in the same process as the delivered library.
#include "ProtocolLibrary.h"

namespace duvane {

const char *ProtocolName();
// One receiver per process, as in every brand's library; peerAddress is not read.
DecodedFrame RXDecoder(uint8_t byte, uint8_t ownAddress, uint8_t peerAddress);
// Commands 16, 34, 38, 200 and 20; NULL, with the previous frame left as it was, for others.
// lenByte is not read: the length follows from the command.
const ReplyBuffer *TXDecoder(int32_t dataByte, int32_t srcAddr, int32_t dstAddr, int32_t cmd,
                             int32_t seq, int32_t lenByte, int32_t extra);

} // namespace duvane

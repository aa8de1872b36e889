#pragma once
// The frames the PC sends back to a panel on the monitoring link.
#include "ProtocolLibrary.h"

#include <cstdint>

namespace protocol {

// Builds the reply for `cmd` into `buffer`, replacing what it held. Only the low byte of each
// argument counts. False, with `buffer` untouched, for a command this brand does not send.
bool buildReply(ReplyBuffer &buffer, std::int32_t dataByte, std::int32_t srcAddr,
                std::int32_t dstAddr, std::int32_t cmd, std::int32_t seq, std::int32_t lenByte);

} // namespace protocol

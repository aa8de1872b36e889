#pragma once
// The receive half of the monitoring link: bytes in, one record out per byte.
#include "ProtocolLibrary.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace protocol {

// What the receiver keeps between bytes. Zero is the state at load.
struct ReceiverState {
    int state = 0;
    std::array<std::uint8_t, 10> header{};
    std::array<std::uint8_t, 255> data{};   // room for the largest length byte
    int count = 0;                          // data bytes taken in the current frame
    DecodedFrame frame{};                   // never cleared: unwritten fields keep older values
};

class FrameReceiver {
public:
    constexpr FrameReceiver() = default;

    // Advances the machine by one byte and returns a copy of the whole record.
    DecodedFrame feed(std::uint8_t byte, std::uint8_t ownAddress);

private:
    void checkHeader(std::uint8_t ownAddress);
    void checkData(std::uint8_t ownAddress);
    void deliver(std::uint8_t ownAddress);
    void decodePanelMessage();
    std::uint8_t dataByte(std::size_t index) const;
    void copyText(char (&text)[PROTOCOL_TEXT_SIZE], std::size_t first) const;
    void joinEventText();
    int length() const { return state_.header[4]; }

    ReceiverState state_;
};

} // namespace protocol

#pragma once
// The link format of the second brand's panels, as this suite's test library and panel
// simulator speak it. Frames are the common link frame (ten-byte header with its CRC, then an
// optional data part ending in its own CRC); only the function codes and data parts differ.
#include <cstddef>
#include <cstdint>

namespace duvane {

constexpr char kProtocolName[] = "Duvane";

// Byte 5 of a frame: who sent it.
constexpr std::uint8_t kFunctionFromPc = 0x50;
constexpr std::uint8_t kFunctionFromPanel = 0x44;

// Byte 6 of a frame from the PC: what the PC asks.
enum PcCommand : std::uint8_t {
    CommandPoll = 16,        // header only
    CommandIncident = 20,    // data: the incident number
    CommandPollDialog = 34,  // header only; the emulation dialog is open
    CommandKey = 38,         // data: a key code below 20
    CommandKeyToAll = 200,   // data: a key code of 20 or more, divided by ten
};

// Byte 6 of a frame from the panel: what it carries.
enum PanelFrameKind : std::uint8_t {
    KindStatus = 'S',    // StatusData
    KindIncident = 'I',  // IncidentData
    KindText = 'T',      // TextData
};

// Data parts of the panel's frames, offsets into the data bytes.
namespace StatusData {
constexpr std::size_t incidentNumber = 0, messageCode = 1, statusFlags = 2, size = 3;
}
namespace IncidentData {
constexpr std::size_t incidentNumber = 0, messageCode = 1, panel = 2, loop = 3, zone = 4,
                      address = 5, detail = 6, text = 7, size = 47;
}
namespace TextData {
constexpr std::size_t text1 = 0, text2 = 40, size = 80;
}
constexpr std::size_t kTextWidth = 40;

// Bits of a status's flags.
enum StatusFlag : std::uint8_t {
    StatusReturnToNormal = 1,
    StatusSilenceSounds = 2,
    StatusSilenceLampOn = 4,
    StatusSilenceLampOff = 8,
};

// `result` of the receiver beyond byte taken (1) and error (3).
enum Result : std::int32_t {
    ResultIgnored = 2,   // a good frame for another address, or of a kind the monitor does not use
    ResultIncident = 5,
    ResultStatus = 6,
    ResultText = 8,
};

} // namespace duvane

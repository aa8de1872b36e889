#pragma once
// The frames a panel sends on the monitoring link, for tests and the panel simulator.
// Texts are the panel's own bytes: written into their field, cut to its width, the rest 0.
#include "ProtocolLibrary.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

using Frame = std::vector<std::uint8_t>;

struct FrameHead {
    std::uint8_t destination = 0xFF;
    std::uint8_t source = 1;
    std::uint8_t sequence = 1;
};

// The data part of an event message (sub-codes 15 to 20).
struct PanelEvent {
    std::uint8_t panel = 1;
    std::uint8_t loop = 0;
    std::uint8_t zone = 0;
    std::uint8_t address = 0;
    std::uint8_t byte4 = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::array<std::uint8_t, 4> bytes7to10{};
    std::uint8_t detail = 0;   // FaultType of a fault, point value of an alarm
    std::uint8_t eventByte7 = 0;
    std::uint8_t eventByte8 = 0;
    std::string_view zoneText;    // up to 20 characters
    std::string_view pointText;   // up to 20 characters
};

constexpr std::size_t kDisplayLineWidth = 40;
constexpr std::size_t kEventTextWidth = 20;
constexpr std::size_t kEventDataSize = 54;

// A header alone; `length` is written as given, so a test can announce a data part it then
// sends (or not) byte by byte.
Frame headerFrame(const FrameHead &head, std::uint8_t function, std::uint8_t subCode,
                  std::uint8_t length = 0);
// A header and a data part of data.size() + 2 bytes (at most 253 data bytes).
Frame dataFrame(const FrameHead &head, std::uint8_t function, std::uint8_t subCode,
                std::span<const std::uint8_t> data);

// Function 26, sub-code 0: the two display lines.
Frame displayLinesFrame(const FrameHead &head, std::string_view line1, std::string_view line2);
// Function 26, sub-code 2: the four texts of the fire-panel view.
Frame panelTextsFrame(const FrameHead &head, const std::array<std::string_view, 4> &texts);
// Function 26, an event message; `subCode` is meant to be 15 to 20 (PanelMessageKind).
Frame eventFrame(const FrameHead &head, std::uint8_t subCode, const PanelEvent &event);
std::vector<std::uint8_t> eventData(const PanelEvent &event);
// Function 27: a command to the PC's display (DisplayCommand), header only.
Frame displayCommandFrame(const FrameHead &head, std::uint8_t command);
// Function 26, sub-code 3: the panel at head.source asks who answers.
Frame autosearchFrame(const FrameHead &head);

// Copies with one checksum spoiled: the header's, or the data part's (a header-only frame has
// none and comes back unchanged).
Frame withBadHeaderCrc(Frame frame);
Frame withBadDataCrc(Frame frame);

} // namespace sim

/*
 * Builds the byte frames of the panel monitoring link: a 10-byte header from FrameHead, function,
 * sub-code and length, optionally followed by a data part and its 2-byte CRC. dataFrame() is the
 * common path that the display-lines, four-texts and event builders fill their fixed-size data
 * vectors for, with texts written into zero-filled fields. Two helpers return copies with one byte
 * altered so tests can send frames whose checks fail.
 */
#include "MonitorFrames.h"

#include "comunicaciones.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

namespace {
// The CRC goes low byte first, then high byte.
void appendCrc(Frame &frame, std::uint16_t crc)
{
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

void putText(std::vector<std::uint8_t> &data, std::size_t at, std::size_t width,
             std::string_view text)
{
    // Text longer than the field is cut at width; shorter text leaves the rest of the zero-filled
    // field at 0.
    const std::size_t n = std::min(width, text.size());
    std::copy_n(text.begin(), n, data.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

Frame headerFrame(const FrameHead &head, std::uint8_t function, std::uint8_t subCode,
                  std::uint8_t length)
{
    const comunicaciones::Cabecera header = comunicaciones::CabeceraEnlace(
        head.destination, head.source, length, function, subCode, head.sequence);
    return Frame(header.begin(), header.end());
}

Frame dataFrame(const FrameHead &head, std::uint8_t function, std::uint8_t subCode,
                std::span<const std::uint8_t> data)
{
    // The length byte holds data plus 2 CRC bytes, so 253 data bytes give 255, the most one byte
    // can hold.
    if (data.size() > 253)
        throw std::length_error("a data part holds at most 253 bytes");
    Frame frame = headerFrame(head, function, subCode, static_cast<std::uint8_t>(data.size() + 2));
    frame.insert(frame.end(), data.begin(), data.end());
    // The CRC is computed from seed 0 over the data bytes only, not the header.
    appendCrc(frame, comunicaciones::Crc16Buffer(0, data));
    return frame;
}

Frame displayLinesFrame(const FrameHead &head, std::string_view line1, std::string_view line2)
{
    std::vector<std::uint8_t> data(2 * kDisplayLineWidth, 0);
    putText(data, 0, kDisplayLineWidth, line1);
    putText(data, kDisplayLineWidth, kDisplayLineWidth, line2);
    return dataFrame(head, FunctionPanelMessage, PanelMessageDisplayLines, data);
}

Frame panelTextsFrame(const FrameHead &head, const std::array<std::string_view, 4> &texts)
{
    std::vector<std::uint8_t> data(4 * kDisplayLineWidth, 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
        putText(data, i * kDisplayLineWidth, kDisplayLineWidth, texts[i]);
    return dataFrame(head, FunctionPanelMessage, PanelMessageFourTexts, data);
}

// Layout of the 54 bytes: location and time fields in bytes 0 to 13, then zone text at 14 and
// point text at 34, each 20 wide, 14 + 2 × 20 = 54.
std::vector<std::uint8_t> eventData(const PanelEvent &event)
{
    std::vector<std::uint8_t> data(kEventDataSize, 0);
    data[0] = event.panel;
    data[1] = event.loop;
    data[2] = event.zone;
    data[3] = event.address;
    data[4] = event.byte4;
    data[5] = event.hour;
    data[6] = event.minute;
    std::copy(event.bytes7to10.begin(), event.bytes7to10.end(), data.begin() + 7);
    data[11] = event.detail;
    data[12] = event.eventByte7;
    data[13] = event.eventByte8;
    putText(data, 14, kEventTextWidth, event.zoneText);
    putText(data, 14 + kEventTextWidth, kEventTextWidth, event.pointText);
    return data;
}

Frame eventFrame(const FrameHead &head, std::uint8_t subCode, const PanelEvent &event)
{
    return dataFrame(head, FunctionPanelMessage, subCode, eventData(event));
}

Frame displayCommandFrame(const FrameHead &head, std::uint8_t command)
{
    return headerFrame(head, FunctionDisplayCommand, command);
}

Frame autosearchFrame(const FrameHead &head)
{
    return headerFrame(head, FunctionPanelMessage, PanelMessageAutosearch);
}

// Flips bits of byte 8 of the 10-byte header; a buffer shorter than a header is returned as it is.
Frame withBadHeaderCrc(Frame frame)
{
    if (frame.size() >= 10)
        frame[8] ^= 0x5A;
    return frame;
}

// Flips bits of the last byte, which is the high CRC byte, only when a data part follows the
// 10-byte header.
Frame withBadDataCrc(Frame frame)
{
    if (frame.size() > 10)
        frame.back() ^= 0x5A;
    return frame;
}

} // namespace sim

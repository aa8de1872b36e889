// The test-side generator of panel frames: layout checked against the frame format directly.
#include "MonitorFrames.h"
#include "comunicaciones.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks both CRCs and the header fields; returns the data bytes (CRC excluded).
Bytes checkedData(const Bytes &frame, std::uint8_t function, std::uint8_t subCode,
                  const sim::FrameHead &head)
{
    comunicaciones::Cabecera header{};
    EXPECT_TRUE(comunicaciones::ComprobarCabecera(header, frame));
    EXPECT_EQ(frame[0], 0xA5);
    EXPECT_EQ(frame[1], 0x53);
    EXPECT_EQ(frame[2], head.destination);
    EXPECT_EQ(frame[3], head.source);
    EXPECT_EQ(frame[5], function);
    EXPECT_EQ(frame[6], subCode);
    EXPECT_EQ(frame[7], head.sequence);
    // The length byte counts the data and CRC together, so the frame is 10 + length bytes and the
    // data returned is length - 2 bytes.
    const std::size_t length = frame[4];
    EXPECT_EQ(frame.size(), 10 + length);
    // A header-only frame has no block to check.
    if (length == 0)
        return {};
    const std::span<const std::uint8_t> part(frame.data() + 10, length);
    EXPECT_TRUE(comunicaciones::ComprobarBloque(part, static_cast<int>(length)));
    // Drops the two CRC bytes at the end of the block.
    return Bytes(part.begin(), part.end() - 2);
}

// Raw bytes, zeros included, so padding is compared as well as text.
std::string textAt(const Bytes &data, std::size_t at, std::size_t width)
{
    return std::string(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + width));
}

// Three different values, so a header byte written to the wrong place fails the checks.
const sim::FrameHead kHead{0x1E, 0x02, 0x33};

TEST(MonitorFrames, EventFrameLayout)
{
    sim::PanelEvent e;
    e.panel = 1;
    e.loop = 2;
    e.zone = 3;
    e.address = 4;
    e.byte4 = 5;
    e.hour = 6;
    e.minute = 7;
    e.bytes7to10 = {8, 9, 10, 11};
    e.detail = FaultOpenCircuit;
    e.eventByte7 = 13;
    e.eventByte8 = 14;
    e.zoneText = "ZONE";
    e.pointText = "POINT NAME LONGER THAN TWENTY";
    const Bytes data = checkedData(sim::eventFrame(kHead, PanelMessageFault, e),
                                   FunctionPanelMessage, PanelMessageFault, kHead);
    ASSERT_EQ(data.size(), sim::kEventDataSize);
    // Data bytes 0 to 13 are panel, loop, zone, address, byte4, hour, minute, four bytes, detail,
    // eventByte7 and eventByte8.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 14),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, FaultOpenCircuit, 13, 14}));
    // The zone name is padded with zeros to 20 bytes; the 29-character point name is cut to 20.
    EXPECT_EQ(textAt(data, 14, 20), std::string("ZONE") + std::string(16, '\0'));
    EXPECT_EQ(textAt(data, 34, 20), "POINT NAME LONGER TH");
}

TEST(MonitorFrames, DisplayFramesLayout)
{
    const std::string long45(45, 'L');
    const Bytes lines = checkedData(sim::displayLinesFrame(kHead, "ONE", long45),
                                    FunctionPanelMessage, PanelMessageDisplayLines, kHead);
    // Two 40-byte lines: "ONE" padded with zeros, and the 45-character line cut to 40.
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_EQ(textAt(lines, 0, 40), "ONE" + std::string(37, '\0'));
    EXPECT_EQ(textAt(lines, 40, 40), std::string(40, 'L'));

    const Bytes four = checkedData(sim::panelTextsFrame(kHead, {"A", "B", "C", long45}),
                                   FunctionPanelMessage, PanelMessageFourTexts, kHead);
    // Four 40-byte texts, each starting at a multiple of 40.
    ASSERT_EQ(four.size(), 160u);
    EXPECT_EQ(four[0], 'A');
    EXPECT_EQ(four[40], 'B');
    EXPECT_EQ(four[80], 'C');
    EXPECT_EQ(textAt(four, 120, 40), std::string(40, 'L'));

    // A display command frame carries no data, so checkedData returns nothing.
    EXPECT_TRUE(checkedData(sim::displayCommandFrame(kHead, DisplayReturnToNormal),
                            FunctionDisplayCommand, DisplayReturnToNormal, kHead)
                    .empty());
}

TEST(MonitorFrames, RawFrames)
{
    // The frame announces 7 data bytes with none after it, yet its header still passes the check.
    const Bytes announced = sim::headerFrame(kHead, FunctionPanelMessage, 0, 7);
    EXPECT_EQ(announced.size(), 10u);
    EXPECT_EQ(announced[4], 7);
    comunicaciones::Cabecera header{};
    EXPECT_TRUE(comunicaciones::ComprobarCabecera(header, announced));

    const Bytes empty = sim::dataFrame(kHead, FunctionPanelMessage, 1, {});
    EXPECT_EQ(checkedData(empty, FunctionPanelMessage, 1, kHead), Bytes{});
    // An empty data frame still has a length byte of 2: the CRC alone.
    EXPECT_EQ(empty[4], 2);

    // 253 data bytes plus the 2-byte CRC fill the length byte's 255, and with the header that
    // makes 265 bytes. One more byte cannot be announced, so it throws length_error.
    EXPECT_EQ(sim::dataFrame(kHead, 26, 2, Bytes(253, 1)).size(), 265u);
    EXPECT_THROW(sim::dataFrame(kHead, 26, 2, Bytes(254, 1)), std::length_error);
}

} // namespace

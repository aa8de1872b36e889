// The reply builder: exact frames, refused commands, and frames read back by the receiver.
#include "DecodedFrameCompare.h"
#include "FrameReceiver.h"
#include "ReplyBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The six buildReply arguments in call order. They are 32-bit so the cases can pass values larger
// than a byte, and negative values.
struct Args {
    std::int32_t dataByte, srcAddr, dstAddr, cmd, seq, lenByte;
};

// Reads hex tokens separated by whitespace, stopping at the first token that does not parse; each
// value keeps only its low byte.
Bytes parseHex(const std::string &hex)
{
    Bytes out;
    std::istringstream in(hex);
    unsigned value = 0;
    while (in >> std::hex >> value)
        out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

// Only the first `count` bytes are kept, so stale bytes past the new frame's end are not compared.
Bytes contents(const ReplyBuffer &buffer)
{
    return Bytes(buffer.bytes, buffer.bytes + buffer.count);
}

// The frame layout, read from PanelViewWithKey: A5 53 sync, 01 destination, 02 source, 06 length,
// 1C function, 19 command, 05 sequence, B4 05 header CRC, then FF FF FF and the data byte 03, then
// the data CRC 5C B7. In HighBytesIgnored, -255 keeps its low byte 01.
struct BuiltCase {
    const char *name;
    Args args;
    const char *frame;
};

void PrintTo(const BuiltCase &c, std::ostream *os) { *os << c.name; }

// Expected frames computed apart from the library's CRC code.
const BuiltCase kBuilt[] = {
    {"PanelViewWithKey", {3, 2, 1, 25, 5, 6}, "A5 53 01 02 06 1C 19 05 B4 05 FF FF FF 03 5C B7"},
    {"PanelViewWithoutKey", {3, 2, 1, 25, 5, 0}, "A5 53 01 02 00 1C 19 05 2D 22"},
    {"Acknowledge", {0, 30, 1, 0, 9, 0}, "A5 53 01 1E 00 1C 00 09 3B D5"},
    {"FirstAcknowledge", {0, 30, 1, 1, 0, 0}, "A5 53 01 1E 00 1C 01 00 23 77"},
    {"Reset", {0, 30, 1, 2, 10, 0}, "A5 53 01 1E 00 1C 02 0A 3A 83"},
    {"SoundersOn", {0, 30, 1, 3, 11, 0}, "A5 53 01 1E 00 1C 03 0B 2A A0"},
    {"SoundersSilence", {0, 30, 1, 4, 12, 0}, "A5 53 01 1E 00 1C 04 0C 5A 49"},
    {"SilenceBuzzer", {0, 30, 1, 5, 13, 0}, "A5 53 01 1E 00 1C 05 0D 4A 6A"},
    {"AutosearchAnswer", {0, 30, 1, 226, 14, 0}, "A5 53 01 1E 00 1C E2 0E 0C D3"},
    // The length byte goes out as given; the four data bytes are written whatever it says.
    {"PanelViewOddLength", {0x31, 30, 1, 25, 16, 3},
     "A5 53 01 1E 03 1C 19 10 14 74 FF FF FF 31 4D A1"},
    {"HeaderOnlyKeepsLengthByte", {0, 30, 1, 0, 17, 6}, "A5 53 01 1E 06 1C 00 11 9B 61"},
    // Only the low byte of every argument counts.
    {"Command256IsCommand0", {0, 30, 1, 256, 9, 0}, "A5 53 01 1E 00 1C 00 09 3B D5"},
    {"HighBytesIgnored", {0x7703, 0x102, -255, 0x1119, 0x3305, 0xFF06},
     "A5 53 01 02 06 1C 19 05 B4 05 FF FF FF 03 5C B7"},
};

class ReplyFrames : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(ReplyFrames, BuildsTheExactFrame)
{
    const BuiltCase &c = GetParam();
    ReplyBuffer buffer;
    std::memset(&buffer, 0xCC, sizeof buffer);   // a longer earlier frame must not show through
    // With count preset to 16, a header-only reply that did not set count itself would compare as
    // 16 bytes instead of 10.
    buffer.count = 16;
    ASSERT_TRUE(protocol::buildReply(buffer, c.args.dataByte, c.args.srcAddr, c.args.dstAddr,
                                     c.args.cmd, c.args.seq, c.args.lenByte));
    EXPECT_EQ(contents(buffer), parseHex(c.frame));
}

// Read back byte by byte, each reply decodes as function 28 for the address it was sent to.
// Frames whose length byte disagrees with the bytes built cannot frame, and are left out.
TEST(Reply, DecodesBackThroughTheReceiver)
{
    for (const BuiltCase &c : kBuilt) {
        SCOPED_TRACE(c.name);
        ReplyBuffer buffer{};
        ASSERT_TRUE(protocol::buildReply(buffer, c.args.dataByte, c.args.srcAddr,
                                         c.args.dstAddr, c.args.cmd, c.args.seq, c.args.lenByte));
        const Bytes frame = contents(buffer);
        // Byte 4 is the length byte; a frame can decode only when it is 10 header bytes plus that
        // many.
        const std::size_t announced = frame[4];
        if (frame.size() != 10 + announced)
            continue;

        protocol::FrameReceiver receiver;
        DecodedFrame got{};
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // Byte 2 is the destination. It is given as the receiver's own address so the frame is
            // not dropped as another address's.
            got = receiver.feed(frame[i], frame[2]);
            if (i + 1 < frame.size()) {
                ASSERT_EQ(got.result, DecodeByteTaken) << "byte " << i;
            }
        }
        DecodedFrame want{};
        want.result = FunctionPcReply;
        // The casts keep the same low byte the builder sends, so Command256 expects sub-code 0.
        want.subCode = static_cast<std::uint8_t>(c.args.cmd);
        want.destination = static_cast<std::uint8_t>(c.args.dstAddr);
        want.source = static_cast<std::uint8_t>(c.args.srcAddr);
        want.sequence = static_cast<std::uint8_t>(c.args.seq);
        want.hasData = announced != 0;
        const std::string diff = prototest::differences(want, got);
        EXPECT_TRUE(diff.empty()) << diff;
    }
}

INSTANTIATE_TEST_SUITE_P(Reply, ReplyFrames, ::testing::ValuesIn(kBuilt),
                         [](const ::testing::TestParamInfo<BuiltCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(Reply, RefusedCommandsLeaveTheBufferAsItWas)
{
    ReplyBuffer buffer{};
    // A valid build first puts known contents in the buffer, so that any change made by a refused
    // call would show.
    ASSERT_TRUE(protocol::buildReply(buffer, 3, 2, 1, 25, 5, 6));
    ReplyBuffer before;
    std::memcpy(&before, &buffer, sizeof buffer);
    // -1 and 0x118 have low bytes 255 and 24, which are refused in the same list in their own
    // right.
    for (std::int32_t cmd : {6, 16, 20, 24, 26, 27, 28, 34, 38, 200, 225, 227, 255, -1, 0x118}) {
        EXPECT_FALSE(protocol::buildReply(buffer, 9, 9, 9, cmd, 9, 9)) << "command " << cmd;
        EXPECT_EQ(std::memcmp(&before, &buffer, sizeof buffer), 0) << "command " << cmd;
    }
}

} // namespace

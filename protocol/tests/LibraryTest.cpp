// The built library as the monitor meets it: loaded from its file, functions found by name.
#include "LoadedProtocol.h"
#include "MonitorFrames.h"
#include "ProtocolLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class LoadedLibrary : public ::testing::Test {
protected:
    // A non-empty error() from the loader fails each test before it runs, and the message names
    // the file.
    void SetUp() override { ASSERT_EQ(library_.error(), "") << PROTOCOL_LIBRARY_FILE; }

    static std::vector<std::uint8_t> bytes(const ReplyBuffer *reply)
    {
        return std::vector<std::uint8_t>(reply->bytes, reply->bytes + reply->count);
    }

    sim::LoadedProtocol library_{PROTOCOL_LIBRARY_FILE};
    ProtocolNameFunction name_ = library_.name;
    RXDecoderFunction rx_ = library_.rx;
    TXDecoderFunction tx_ = library_.tx;
};

TEST_F(LoadedLibrary, NamesItsBrand)
{
    EXPECT_STREQ(name_(), "Varnel");
}

TEST_F(LoadedLibrary, ReplyBufferLivesUntilTheNextBuild)
{
    // Arguments in order are dataByte 3, source 2, destination 1, command 25 (panel view),
    // sequence 5 and length byte 6. The non-zero length byte adds FF FF FF 03 and its CRC, 16
    // bytes in all.
    const ReplyBuffer *first = tx_(3, 2, 1, 25, 5, 6, 0);
    ASSERT_NE(first, nullptr);
    const std::vector<std::uint8_t> panelView{0xA5, 0x53, 0x01, 0x02, 0x06, 0x1C, 0x19, 0x05,
                                              0xB4, 0x05, 0xFF, 0xFF, 0xFF, 0x03, 0x5C, 0xB7};
    EXPECT_EQ(bytes(first), panelView);

    // Commands the library does not send return null and leave the earlier frame intact.
    for (int refused : {6, 24, 27, 200}) {
        EXPECT_EQ(tx_(0, 30, 1, refused, 1, 0, 0), nullptr) << refused;
        EXPECT_EQ(bytes(first), panelView) << refused;
    }

    // `extra` is not read.
    const ReplyBuffer *second = tx_(0, 30, 1, 0, 9, 0, 12345);
    ASSERT_NE(second, nullptr);
    // Both pointers name the same buffer, so first now shows the acknowledge frame: destination 1,
    // source 0x1E, length 0, function 0x1C, sequence 9, with no data.
    EXPECT_EQ(bytes(first),
              (std::vector<std::uint8_t>{0xA5, 0x53, 0x01, 0x1E, 0x00, 0x1C, 0x00, 0x09, 0x3B, 0xD5}));
}

TEST_F(LoadedLibrary, ReceiverTakesRepliesAndPanelFrames)
{
    constexpr std::uint8_t pc = 0x1E;
    // A reply fed back to its own destination.
    const ReplyBuffer *reply = tx_(0x31, 1, pc, 25, 77, 6, 0);
    ASSERT_NE(reply, nullptr);
    const std::vector<std::uint8_t> frame = bytes(reply);
    DecodedFrame got{};
    for (std::uint8_t b : frame)
        got = rx_(b, pc, 0);
    EXPECT_EQ(got.result, FunctionPcReply);
    EXPECT_EQ(got.subCode, LinkPanelView);
    EXPECT_EQ(got.sequence, 77);
    EXPECT_EQ(got.hasData, 1);

    sim::PanelEvent e;
    e.panel = 3;
    e.loop = 2;
    e.address = 40;
    e.detail = FaultShortCircuit;
    e.zoneText = "STAIRS";
    e.pointText = "MODULE 40";
    // Destination pc and source 3; the zone name and point name come back joined in text1.
    for (std::uint8_t b : sim::eventFrame({pc, 3, 9}, PanelMessageFault, e))
        got = rx_(b, pc, 0);
    EXPECT_EQ(got.result, FunctionPanelMessage);
    EXPECT_EQ(got.subCode, PanelMessageFault);
    EXPECT_EQ(got.source, 3);
    EXPECT_EQ(got.panel, 3);
    EXPECT_EQ(got.loop, 2);
    EXPECT_EQ(got.address, 40);
    EXPECT_EQ(got.detail, FaultShortCircuit);
    EXPECT_STREQ(got.text1, "STAIRSMODULE 40");
}

} // namespace

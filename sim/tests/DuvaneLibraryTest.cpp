// The test-only second-brand library as a monitor meets it: a file with the delivered library's
// name, loaded, its three functions found by name.
#include "DuvaneFormat.h"
#include "LoadedProtocol.h"
#include "MonitorFrames.h"
#include "ProtocolLibrary.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>


#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own fixture, so the library is loaded again for every test. library_ is
// declared before the three function pointers, and members are initialized in declaration order,
// so the pointers are copied from a loaded library; moving library_ below them would copy from an
// object not yet built.
class DuvaneLibrary : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test calls a function pointer from a
    // library that failed to load; the message names the file that was tried.
    void SetUp() override { ASSERT_EQ(library_.error(), "") << DUVANE_LIBRARY_FILE; }
    // Copies exactly count bytes from the buffer; reply must not be null.
    static Bytes bytes(const ReplyBuffer *reply) { return Bytes(reply->bytes, reply->bytes + reply->count); }
    // Feeds a frame; returns the results that were not "byte taken", and the last record.
    std::vector<int> feed(const Bytes &frame, DecodedFrame *last = nullptr, std::uint8_t own = 0)
    {
        // The decoder keeps its partial frame between calls, so bytes left pending by one feed are
        // finished by the next; the length-1 case below relies on this. The own address is 0
        // unless given.
        std::vector<int> results;
        for (std::uint8_t b : frame) {
            const DecodedFrame f = rx_(b, own, 1);
            if (f.result != DecodeByteTaken)
                results.push_back(f.result);
            // last is overwritten on every byte, so it ends holding the record returned for the
            // frame's final byte.
            if (last)
                *last = f;
        }
        return results;
    }

    sim::LoadedProtocol library_{DUVANE_LIBRARY_FILE};
    ProtocolNameFunction name_ = library_.name;
    RXDecoderFunction rx_ = library_.rx;
    TXDecoderFunction tx_ = library_.tx;
};

// The head order is destination, source, sequence, so every panel frame here comes from source 1
// with sequence 9, which the status test reads back.
Bytes panelFrame(std::uint8_t destination, std::uint8_t kind, const Bytes &data)
{
    return sim::dataFrame({destination, 1, 9}, duvane::kFunctionFromPanel, kind, data);
}

} // namespace

TEST_F(DuvaneLibrary, IsADuvaneLibraryUnderTheDeliveredNameOutsideTheProgramFolder)
{
    EXPECT_STREQ(name_(), "Duvane");
    const QFileInfo file(QStringLiteral(DUVANE_LIBRARY_FILE));
    EXPECT_EQ(file.fileName(), QStringLiteral("libprotocol.so.1"));
    // The library must sit in DUVANE_LIBRARY_DIR and not in the program folder, so the test loads
    // the file from where a monitor would find it.
    EXPECT_EQ(file.absolutePath(), QFileInfo(QStringLiteral(DUVANE_LIBRARY_DIR)).absoluteFilePath());
    EXPECT_NE(file.absolutePath(), QFileInfo(QStringLiteral(PROGRAM_FOLDER)).absoluteFilePath());

    QProcess readelf;
    // readelf -d prints the dynamic section and -W keeps its lines unwrapped, so the soname line
    // is matched whole; readelf must be on the PATH and must finish within ten seconds.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file.absoluteFilePath()});
    ASSERT_TRUE(readelf.waitForFinished(10000));
    EXPECT_TRUE(readelf.readAllStandardOutput().contains("Library soname: [libprotocol.so.1]"));
}

TEST_F(DuvaneLibrary, BuildsTheFiveCommandsAndNothingElse)
{
    struct Case {
        int command, dataByte, extra;
        Bytes data;  // without CRC; empty for a header only
    };
    const Case cases[] = {
        {duvane::CommandPoll, 9, 9, {}},
        {duvane::CommandPollDialog, 9, 9, {}},
        {duvane::CommandKey, 7, 9, {7}},
        {duvane::CommandKeyToAll, 6, 9, {6}},
        {duvane::CommandIncident, 9, 3, {3}},
        {duvane::CommandIncident + 256, 9, 256 + 4, {4}},  // low bytes only
    };
    for (const Case &c : cases) {
        // Head {1, 0, 0} is destination 1, source 0, sequence 0, matching the tx_ arguments. Keys
        // carry dataByte as their one data byte and incidents carry extra. For command+256 with
        // extra 260 only the low bytes count, which gives an incident request for number 4.
        const ReplyBuffer *frame = tx_(c.dataByte, 0, 1, c.command, 0, 0, c.extra);
        ASSERT_NE(frame, nullptr) << c.command;
        const sim::FrameHead head{1, 0, 0};
        const Bytes expected = c.data.empty()
            ? sim::headerFrame(head, duvane::kFunctionFromPc, std::uint8_t(c.command))
            : sim::dataFrame(head, duvane::kFunctionFromPc, std::uint8_t(c.command), c.data);
        EXPECT_EQ(bytes(frame), expected) << c.command;
    }

    // A good frame is built first, so the refused builds below can be shown to leave the bytes at
    // this returned pointer unchanged.
    const ReplyBuffer *last = tx_(0, 0, 1, duvane::CommandPoll, 5, 0, 0);
    const Bytes before = bytes(last);
    // Every command outside the five is refused with nullptr, including 0, 255 and values close to
    // the real ones.
    for (int command : {0, 1, 17, 25, 26, 28, 199, 226, 255})
        EXPECT_EQ(tx_(0, 0, 1, command, 0, 0, 0), nullptr) << command;
    EXPECT_EQ(bytes(last), before);
}

TEST_F(DuvaneLibrary, DecodesStatusesIncidentsAndTexts)
{
    DecodedFrame f{};
    // The three status data bytes map in order to incident number, message code and status flags;
    // destination 0 matches the own address 0.
    EXPECT_EQ(feed(panelFrame(0, duvane::KindStatus, {12, 'B', 9}), &f), std::vector<int>{duvane::ResultStatus});
    EXPECT_EQ(f.incidentNumber, 12);
    EXPECT_EQ(f.messageCode, 'B');
    EXPECT_EQ(f.statusFlags, 9);
    EXPECT_EQ(f.source, 1);
    EXPECT_EQ(f.sequence, 9);

    // The zero fill past the seven head bytes and the 40-character text keeps the text
    // NUL-terminated for the string comparison. Destination 0xFF is accepted as well as the own
    // address.
    Bytes incident(duvane::IncidentData::size, 0);
    const Bytes head{13, 70, 2, 3, 4, 5, 6};
    std::copy(head.begin(), head.end(), incident.begin());
    const std::string text = "ZONE NAME           POINT NAME          ";
    std::copy(text.begin(), text.end(), incident.begin() + duvane::IncidentData::text);
    EXPECT_EQ(feed(panelFrame(0xFF, duvane::KindIncident, incident), &f), std::vector<int>{duvane::ResultIncident});
    EXPECT_EQ(f.incidentNumber, 13);
    EXPECT_EQ(f.messageCode, 70);
    EXPECT_EQ(f.panel, 2);
    EXPECT_EQ(f.loop, 3);
    EXPECT_EQ(f.zone, 4);
    EXPECT_EQ(f.address, 5);
    EXPECT_EQ(f.detail, 6);
    EXPECT_EQ(std::string(f.text1), text);
    // f is overwritten whole from the decoder's record, so this 9, left from the earlier status,
    // shows that the decoder itself kept it.
    EXPECT_EQ(f.statusFlags, 9);  // an incident leaves the status fields alone

    // The zeros after each single letter end text1 and text2 after one character.
    Bytes lines(duvane::TextData::size, 0);
    lines[0] = 'A';
    lines[duvane::TextData::text2] = 'B';
    EXPECT_EQ(feed(panelFrame(0, duvane::KindText, lines), &f), std::vector<int>{duvane::ResultText});
    EXPECT_STREQ(f.text1, "A");
    EXPECT_STREQ(f.text2, "B");
}

TEST_F(DuvaneLibrary, ErrorsAndFramesItDoesNotUse)
{
    const Bytes status = panelFrame(0, duvane::KindStatus, {1, 0, 0});
    // A byte that is not a frame start is reported as an error on its own rather than skipped.
    EXPECT_EQ(feed({0x00}), std::vector<int>{DecodeError});
    EXPECT_EQ(feed({0xA5, 0xA5}), std::vector<int>{DecodeError});  // a second A5 does not restart

    Bytes badHeader = sim::withBadHeaderCrc(status);
    // The frame is cut to ten bytes so the error has to come from the header alone; no data bytes
    // are fed.
    badHeader.resize(10);
    EXPECT_EQ(feed(badHeader), std::vector<int>{DecodeError});
    EXPECT_EQ(feed(sim::withBadDataCrc(status)), std::vector<int>{DecodeError});

    // For another address, of another kind, or too short for its kind: taken and left aside.
    EXPECT_EQ(feed(panelFrame(7, duvane::KindStatus, {1, 0, 0})), std::vector<int>{duvane::ResultIgnored});
    EXPECT_EQ(feed(panelFrame(0, 'Q', {1, 0, 0})), std::vector<int>{duvane::ResultIgnored});
    EXPECT_EQ(feed(panelFrame(0, duvane::KindIncident, {1, 0, 0})), std::vector<int>{duvane::ResultIgnored});
    // A header-only frame of function 26, which is not the panel function, is taken whole and
    // reported as ignored.
    EXPECT_EQ(feed(sim::headerFrame({0, 1, 1}, 26, 0)), std::vector<int>{duvane::ResultIgnored});

    // A length byte of 1 cannot hold a CRC: two bytes are still taken, then it fails.
    Bytes one = sim::headerFrame({0, 1, 1}, duvane::kFunctionFromPanel, duvane::KindStatus, 1);
    one.push_back(0);
    EXPECT_TRUE(feed(one).empty());
    EXPECT_EQ(feed({0}), std::vector<int>{DecodeError});

    // After all that, a good frame still decodes.
    EXPECT_EQ(feed(status), std::vector<int>{duvane::ResultStatus});
}

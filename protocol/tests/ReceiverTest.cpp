// The frame receiver, driven by tables of byte streams. Every call's whole record is checked:
// while a step's bytes go in, only `result` may change; its last byte brings the step's changes.
#include "DecodedFrameCompare.h"
#include "FrameReceiver.h"
#include "MonitorFrames.h"
#include "comunicaciones.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using prototest::setText;
using Bytes = std::vector<std::uint8_t>;
using Change = std::function<void(DecodedFrame &)>;

constexpr std::uint8_t kPc = 0x1E;      // the PC's own address in these tests
// The panel's address: `to` puts it in every test frame's head, and `decoded` expects it back as
// `source`.
constexpr std::uint8_t kPanel = 0x01;

// One batch of bytes, one feed call per byte. `results` must be as long as `bytes`, which the test
// asserts before feeding. A step with no `change` expects the whole record, apart from `result`,
// to stay as the previous step left it.
struct Step {
    std::string what;
    Bytes bytes;
    std::vector<std::int32_t> results;   // one per byte
    Change change = {};                  // fields written by the step's last byte
};

// A case runs its steps in order on a single receiver, so each step sees whatever state the
// earlier steps left. `name` also becomes the test's name, so it must be unique and made only of
// letters, digits and underscores.
struct Case {
    std::string name;
    std::vector<Step> steps;
};

// Lets googletest print a failing parameter as its name instead of its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// n calls: n - 1 bytes taken, then `last`.
std::vector<std::int32_t> calls(std::size_t n, std::int32_t last)
{
    // calls(3, 26) gives {DecodeByteTaken, DecodeByteTaken, 26}; n must be at least 1.
    std::vector<std::int32_t> r(n - 1, DecodeByteTaken);
    r.push_back(last);
    return r;
}
// For a whole frame fed in one step: every byte but the last is taken, and the last byte reports
// the outcome.
std::vector<std::int32_t> calls(const Bytes &frame, std::int32_t last)
{
    return calls(frame.size(), last);
}

// Joins expected result lists, as when a failed header's ten results are followed by one sync
// error for each remaining byte.
std::vector<std::int32_t> operator+(std::vector<std::int32_t> a, const std::vector<std::int32_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Joins byte streams, used to append CRC bytes or extra data to a built header or to event data.
Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the head of a frame sent from the panel to `destination`. The tests give each step its
// own `sequence`, so each decoded header differs from the one before it.
sim::FrameHead to(std::uint8_t destination, std::uint8_t sequence)
{
    return {destination, kPanel, sequence};
}

// The header fields every decoded frame writes.
void decoded(DecodedFrame &f, std::uint8_t subCode, std::uint8_t destination,
             std::uint8_t sequence, bool hasData)
{
    f.subCode = subCode;
    f.destination = destination;
    f.source = kPanel;
    f.sequence = sequence;
    // hasData is 1 even when the data part holds only its CRC, as the L = 2 case shows.
    f.hasData = hasData ? 1 : 0;
}

// Takes the event fields in record order, which is not frame order. In EventFieldPositions data
// byte i is 0x40 + i, and the expected {0x40, 0x41, 0x42, 0x43, 0x45, 0x46, 0x4B, 0x4C, 0x4D} puts
// panel, loop, zone and address at offsets 0 to 3, hour and minute at 5 and 6, and detail and the
// two event bytes at 11 to 13. Offsets 4 and 7 to 10 are not kept.
void eventBytes(DecodedFrame &f, std::array<std::uint8_t, 9> v)
{
    f.panel = v[0];
    f.loop = v[1];
    f.zone = v[2];
    f.address = v[3];
    f.hour = v[4];
    f.minute = v[5];
    f.detail = v[6];
    f.eventByte7 = v[7];
    f.eventByte8 = v[8];
}

Bytes withBadByte(Bytes frame, std::size_t index)
{
    // Flipping the low bit changes the byte whatever its value, so the CRC covering it no longer
    // matches. at() throws if the index is past the frame's end.
    frame.at(index) ^= 0x01;
    return frame;
}

// Full 40-character texts, each of a different letter, so a text that lands in the wrong field
// shows up.
const std::string k40a(40, 'A');
const std::string k40b(40, 'B');
const std::string k40c(40, 'C');
const std::string k40d(40, 'D');

// Both texts are exactly 20 characters and join into a 40-character text1. byte4 and bytes7to10
// hold values that no expected field holds, so a decoder that copied them into a field would be
// caught.
sim::PanelEvent fireInZone3()
{
    sim::PanelEvent e;
    e.panel = 2;
    e.loop = 1;
    e.zone = 3;
    e.address = 17;
    e.byte4 = 0xEE;
    e.hour = 14;
    e.minute = 35;
    e.bytes7to10 = {0xE7, 0xE8, 0xE9, 0xEA};
    e.detail = 55;
    e.eventByte7 = 7;
    e.eventByte8 = 8;
    e.zoneText = "KITCHEN FIRST FLOOR ";   // 20
    e.pointText = "SMOKE DETECTOR 17   ";  // 20
    return e;
}

std::vector<Case> cases()
{
    std::vector<Case> all;

    {
        const Bytes lines = sim::displayLinesFrame(to(kPc, 1), "LINE ONE", "LINE TWO");
        const Bytes noDisplay = sim::headerFrame(to(kPc, 2), FunctionPanelMessage,
                                                 PanelMessageNoDisplay);
        // The header-only frame rewrites the header fields but leaves text1 and text2 from the
        // display-lines frame, because its change sets no texts.
        all.push_back({"HeaderOnlyFrameKeepsTexts",
                       {{"display lines", lines, calls(lines, 26),
                         [](DecodedFrame &f) {
                             decoded(f, 0, kPc, 1, true);
                             setText(f.text1, "LINE ONE");
                             setText(f.text2, "LINE TWO");
                         }},
                        {"header only: function code at the tenth byte", noDisplay,
                         calls(10, 26), [](DecodedFrame &f) { decoded(f, 1, kPc, 2, false); }}}});
    }

    {
        // A destination of 0xFF is accepted although the receiver's own address is kPc. Frames for
        // 0x05 are read through to their last byte, which reports DecodeOtherAddress and leaves
        // the whole record unchanged, including the broadcast's header.
        const Bytes broadcast = sim::headerFrame(to(0xFF, 7), FunctionPanelMessage,
                                                 PanelMessageAutosearch);
        const Bytes foreignHeader = sim::headerFrame(to(0x05, 8), FunctionPanelMessage, 1);
        const Bytes foreignLines = sim::displayLinesFrame(to(0x05, 9), "NOT", "MINE");
        all.push_back({"BroadcastAcceptedForeignDropped",
                       {{"broadcast", broadcast, calls(broadcast, 26),
                         [](DecodedFrame &f) { decoded(f, 3, 0xFF, 7, false); }},
                        {"header for another address", foreignHeader,
                         calls(foreignHeader, DecodeOtherAddress)},
                        {"display lines for another address", foreignLines,
                         calls(foreignLines, DecodeOtherAddress)}}});
    }

    {
        const Bytes good = sim::headerFrame(to(kPc, 3), FunctionPanelMessage, 1);
        // Each byte that breaks the sync pattern costs one DecodeError and is not reused. In A5 A5
        // 53 the second A5 fails as the expected 53 instead of starting a new frame, so the 53
        // after it is a stray byte too.
        all.push_back({"SyncErrorsCostOneByteEach",
                       {{"stray byte", {0x00}, {DecodeError}},
                        {"second sync byte alone", {0x53}, {DecodeError}},
                        {"A5 then a wrong byte", {0xA5, 0x00}, {1, DecodeError}},
                        {"A5 A5 53 is no new start", {0xA5, 0xA5, 0x53}, {1, DecodeError, DecodeError}},
                        {"hunt goes on with the next byte", good, calls(good, 26),
                         [](DecodedFrame &f) { decoded(f, 1, kPc, 3, false); }}}});
    }

    {
        const Bytes lines = sim::displayLinesFrame(to(kPc, 4), "KEEP ME", "AND ME");
        const Bytes other = sim::displayLinesFrame(to(kPc, 5), "CORRUPT", "FRAME");
        // A frame is 10 header bytes plus the length byte's count. Index 9 is the second header
        // CRC byte, 6 is the sub-code byte, 12 is the third data byte and n - 1 is the last data
        // CRC byte.
        const std::size_t n = other.size();
        // Data bytes after a failed header are hunted through, each one a sync error.
        const Bytes badHeaderCrc = withBadByte(other, 9);
        // A failed header is reported at its tenth byte and a failed data part at the frame's last
        // byte; neither changes the record, so the later good frame is checked against the first
        // frame's fields.
        all.push_back(
            {"CrcErrorsDropTheFrame",
             {{"good frame", lines, calls(lines, 26),
               [](DecodedFrame &f) {
                   decoded(f, 0, kPc, 4, true);
                   setText(f.text1, "KEEP ME");
                   setText(f.text2, "AND ME");
               }},
              {"header CRC", badHeaderCrc,
               calls(10, DecodeError) + std::vector<std::int32_t>(n - 10, DecodeError)},
              {"changed header byte", withBadByte(other, 6), calls(10, DecodeError) +
                                                                std::vector<std::int32_t>(n - 10, DecodeError)},
              {"data CRC", withBadByte(other, n - 1), calls(n, DecodeError)},
              {"changed data byte", withBadByte(other, 12), calls(n, DecodeError)},
              {"next frame decodes", other, calls(other, 26), [](DecodedFrame &f) {
                   decoded(f, 0, kPc, 5, true);
                   setText(f.text1, "CORRUPT");
                   setText(f.text2, "FRAME");
               }}}});
    }

    {
        const Bytes lines = sim::displayLinesFrame(to(kPc, 1), k40a, k40b);
        // For this receiver the CRC of an empty data part is 0000, so two zero bytes complete an L
        // = 2 frame, while 01 00 fails at the frame's last byte.
        const Bytes empty = sim::headerFrame(to(kPc, 2), FunctionPanelMessage,
                                             PanelMessageDisplayLines, 2) + Bytes{0x00, 0x00};
        const Bytes badEmpty = sim::headerFrame(to(kPc, 3), FunctionPanelMessage,
                                                PanelMessageDisplayLines, 2) + Bytes{0x01, 0x00};
        all.push_back({"LengthTwoCarriesOnlyTheEmptyCrc",
                       {{"texts filled", lines, calls(lines, 26),
                         [](DecodedFrame &f) {
                             decoded(f, 0, kPc, 1, true);
                             setText(f.text1, k40a);
                             setText(f.text2, k40b);
                         }},
                        // No data bytes, so no text: the buffer's older contents do not show.
                        {"L = 2, CRC 0000", empty, calls(empty, 26),
                         [](DecodedFrame &f) {
                             decoded(f, 0, kPc, 2, true);
                             setText(f.text1, "");
                             setText(f.text2, "");
                         }},
                        {"L = 2, CRC not that of nothing", badEmpty, calls(badEmpty, DecodeError)}}});
    }

    {
        // An L = 1 frame announces fewer bytes than its two CRC bytes need. The receiver still
        // takes 12 bytes before failing, and the byte after that starts the next frame with no
        // extra error.
        const Bytes lengthOne =
            sim::headerFrame(to(kPc, 1), FunctionPanelMessage, PanelMessageDisplayLines, 1);
        const Bytes good = sim::headerFrame(to(kPc, 2), FunctionPanelMessage, 1);
        all.push_back({"LengthOneTakesTwoBytesThenFails",
                       {{"L = 1 with the empty CRC", lengthOne + Bytes{0x00, 0x00},
                         calls(12, DecodeError)},
                        {"L = 1 with other bytes", lengthOne + Bytes{0x41, 0x42}, calls(12, DecodeError)},
                        {"the very next byte starts a frame", good, calls(good, 26),
                         [](DecodedFrame &f) { decoded(f, 1, kPc, 2, false); }}}});
    }

    {
        const Bytes full = sim::displayLinesFrame(to(kPc, 1), k40a, k40b);
        // The length-taking string constructors keep the 0 bytes that a plain literal would stop
        // at. The receiver ends each text at its first 0 byte, so text1 is "FIRE" and text2 is
        // empty.
        const Bytes nul = sim::displayLinesFrame(to(kPc, 2), std::string("FIRE\0ZONE 2", 11),
                                                 std::string("\0HIDDEN", 7));
        // Four texts arrive as sub-code 2 and fill text1 to text4 in order.
        const Bytes four = sim::panelTextsFrame(to(kPc, 3), {k40a, "SECOND", k40c, k40d});
        all.push_back({"DisplayTexts",
                       {{"40 characters each", full, calls(full, 26),
                         [](DecodedFrame &f) {
                             decoded(f, 0, kPc, 1, true);
                             setText(f.text1, k40a);
                             setText(f.text2, k40b);
                         }},
                        {"a 0 byte ends the text", nul, calls(nul, 26),
                         [](DecodedFrame &f) {
                             decoded(f, 0, kPc, 2, true);
                             setText(f.text1, "FIRE");
                             setText(f.text2, "");
                         }},
                        {"four texts", four, calls(four, 26), [](DecodedFrame &f) {
                             decoded(f, 2, kPc, 3, true);
                             setText(f.text1, k40a);
                             setText(f.text2, "SECOND");
                             setText(f.text3, k40c);
                             setText(f.text4, k40d);
                         }}}});
    }

    {
        // Distinct data bytes pin every event field to its position in the data part.
        Bytes data(54);
        // Of the 54 bytes, the first 14 are the fixed event bytes; the 40 text bytes run from 0x4E
        // ('N') to 0x75 ('u'), which is the expected text1.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(0x40 + i);
        std::vector<Step> steps;
        // Every sub-code from PanelMessageOtherEvent to PanelMessageCallPointAlarm must decode the
        // same layout. Each step also uses its sub-code as its sequence number.
        for (std::uint8_t sub = PanelMessageOtherEvent; sub <= PanelMessageCallPointAlarm; ++sub) {
            const Bytes frame = sim::dataFrame(to(kPc, sub), FunctionPanelMessage, sub, data);
            steps.push_back({"sub-code " + std::to_string(sub), frame, calls(frame, 26),
                             [sub](DecodedFrame &f) {
                                 decoded(f, sub, kPc, sub, true);
                                 eventBytes(f, {0x40, 0x41, 0x42, 0x43, 0x45, 0x46, 0x4B, 0x4C, 0x4D});
                                 setText(f.text1, "NOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstu");
                             }});
        }
        all.push_back({"EventFieldPositions", steps});
    }

    {
        auto event = [](std::string_view zone, std::string_view point) {
            sim::PanelEvent e = fireInZone3();
            e.zoneText = zone;
            e.pointText = point;
            return e;
        };
        // text1 is the zone text followed by the point text; an empty zone text or point text adds
        // nothing.
        const Bytes both = sim::eventFrame(to(kPc, 1), PanelMessageAlarm,
                                           event("ZONE TEXT OF TWENTY.", "POINT TEXT OF TWENTY"));
        const Bytes zoneOnly = sim::eventFrame(to(kPc, 2), PanelMessageFault,
                                               event("ZONE TEXT OF TWENTY.", ""));
        const Bytes pointOnly =
            sim::eventFrame(to(kPc, 3), PanelMessageDisablement, event("", "JUST THE POINT"));
        // A short zone name leaves room for more than 20 characters of the second piece.
        const Bytes longer = sim::dataFrame(
            to(kPc, 4), FunctionPanelMessage, PanelMessagePreAlarm,
            sim::eventData(event("ZONE5", "PPPPPPPPPPPPPPPPPPPP")) + Bytes(30, 'Q'));
        // Expects fireInZone3's event bytes, with the sub-code and sequence varied. The short-zone
        // case expects 5 + 20 + 15 = 40 characters, so 15 of the 30 appended Q bytes fall outside
        // the text.
        auto fields = [](DecodedFrame &f, std::uint8_t sub, std::uint8_t seq, std::string_view t) {
            decoded(f, sub, kPc, seq, true);
            eventBytes(f, {2, 1, 3, 17, 14, 35, 55, 7, 8});
            setText(f.text1, t);
        };
        all.push_back(
            {"EventTextJoin",
             {{"20 + 20", both, calls(both, 26),
               [=](DecodedFrame &f) { fields(f, 19, 1, "ZONE TEXT OF TWENTY.POINT TEXT OF TWENTY"); }},
              {"no point text", zoneOnly, calls(zoneOnly, 26),
               [=](DecodedFrame &f) { fields(f, 16, 2, "ZONE TEXT OF TWENTY."); }},
              {"no zone text", pointOnly, calls(pointOnly, 26),
               [=](DecodedFrame &f) { fields(f, 17, 3, "JUST THE POINT"); }},
              {"short zone text", longer, calls(longer, 26), [=](DecodedFrame &f) {
                   fields(f, 18, 4, "ZONE5" + std::string(20, 'P') + std::string(15, 'Q'));
               }}}});
    }

    {
        const Bytes four = sim::panelTextsFrame(to(kPc, 1), {"T1", "T2", "T3", "T4"});
        const Bytes alarm = sim::eventFrame(to(kPc, 2), PanelMessageAlarm, fireInZone3());
        const Bytes lines = sim::displayLinesFrame(to(kPc, 3), "L1", "L2");
        const Bytes noDisplay = sim::dataFrame(to(kPc, 4), FunctionPanelMessage,
                                               PanelMessageNoDisplay, Bytes{'X', 'Y'});
        const Bytes sub14 = sim::dataFrame(to(kPc, 5), FunctionPanelMessage, 14,
                                           sim::eventData(sim::PanelEvent{}));
        const Bytes sub21 = sim::dataFrame(to(kPc, 6), FunctionPanelMessage, 21,
                                           sim::eventData(sim::PanelEvent{}));
        const Bytes commandWithData = sim::dataFrame(to(kPc, 7), FunctionDisplayCommand,
                                                     PanelMessageDisplayLines, Bytes(80, 'Z'));
        const Bytes silence = sim::displayCommandFrame(to(kPc, 8), DisplaySilenceSounds);
        // A function code of 3 comes out as result 3, like an error, but with the new header.
        const Bytes function3 = sim::headerFrame(to(kPc, 9), 3, 0);
        // fireInZone3's 20-character zone text and 20-character point text, joined.
        const std::string zoneAndPoint = "KITCHEN FIRST FLOOR SMOKE DETECTOR 17   ";
        // Each frame writes only its own fields, and the rest keep what earlier steps left. After
        // the alarm, text2 to text4 still read T2 to T4; after the display lines, the event bytes
        // still hold the alarm's values. Sub-codes 1, 14 and 21, and function 27 even with 80 data
        // bytes, write only header fields.
        all.push_back(
            {"FieldsKeptAcrossSubCodes",
             {{"four texts", four, calls(four, 26),
               [](DecodedFrame &f) {
                   decoded(f, 2, kPc, 1, true);
                   setText(f.text1, "T1");
                   setText(f.text2, "T2");
                   setText(f.text3, "T3");
                   setText(f.text4, "T4");
               }},
              {"alarm: event bytes and text1 only", alarm, calls(alarm, 26),
               [=](DecodedFrame &f) {
                   decoded(f, 19, kPc, 2, true);
                   eventBytes(f, {2, 1, 3, 17, 14, 35, 55, 7, 8});
                   setText(f.text1, zoneAndPoint);
               }},
              {"display lines: text1 and text2 only", lines, calls(lines, 26),
               [](DecodedFrame &f) {
                   decoded(f, 0, kPc, 3, true);
                   setText(f.text1, "L1");
                   setText(f.text2, "L2");
               }},
              {"sub-code 1 with data", noDisplay, calls(noDisplay, 26),
               [](DecodedFrame &f) { decoded(f, 1, kPc, 4, true); }},
              {"sub-code 14", sub14, calls(sub14, 26),
               [](DecodedFrame &f) { decoded(f, 14, kPc, 5, true); }},
              {"sub-code 21", sub21, calls(sub21, 26),
               [](DecodedFrame &f) { decoded(f, 21, kPc, 6, true); }},
              {"function 27 with data", commandWithData, calls(commandWithData, 27),
               [](DecodedFrame &f) { decoded(f, 0, kPc, 7, true); }},
              {"function 27 silence", silence, calls(silence, 27),
               [](DecodedFrame &f) { decoded(f, 4, kPc, 8, false); }},
              {"function 3", function3, calls(function3, 3),
               [](DecodedFrame &f) { decoded(f, 0, kPc, 9, false); }}}});
    }

    {
        // The filler fills all four texts, so any text that a shorter frame fails to reset, or
        // that it reads from the buffer's older bytes, would show.
        const Bytes filler = sim::panelTextsFrame(to(kPc, 1), {k40a, k40b, k40c, k40d});
        const Bytes shortLines = sim::dataFrame(to(kPc, 2), FunctionPanelMessage,
                                                PanelMessageDisplayLines, Bytes{'H', 'E', 'L', 'L', 'O'});
        const Bytes exactLine = sim::dataFrame(to(kPc, 3), FunctionPanelMessage,
                                               PanelMessageDisplayLines, Bytes(40, 'E'));
        // Seven bytes reach only the minute at offset 6, and offset 4 is skipped. Detail and the
        // two event bytes, which lie beyond the data, come out as 0.
        const Bytes shortEvent = sim::dataFrame(to(kPc, 4), FunctionPanelMessage, PanelMessageFault,
                                                Bytes{9, 8, 7, 6, 5, 4, 3});
        // 45 bytes fill text1 and 5 characters of text2. text3 and text4 come out empty although
        // the filler left C and D there.
        const Bytes shortFour = sim::dataFrame(to(kPc, 5), FunctionPanelMessage,
                                               PanelMessageFourTexts, Bytes(45, 'F'));
        all.push_back(
            {"TextsComeOnlyFromTheFramesOwnData",
             {{"long frame fills the buffer", filler, calls(filler, 26),
               [](DecodedFrame &f) {
                   decoded(f, 2, kPc, 1, true);
                   setText(f.text1, k40a);
                   setText(f.text2, k40b);
                   setText(f.text3, k40c);
                   setText(f.text4, k40d);
               }},
              {"five data bytes: no CRC bytes, no older bytes", shortLines, calls(shortLines, 26),
               [](DecodedFrame &f) {
                   decoded(f, 0, kPc, 2, true);
                   setText(f.text1, "HELLO");
                   setText(f.text2, "");
               }},
              {"one full line", exactLine, calls(exactLine, 26),
               [](DecodedFrame &f) {
                   decoded(f, 0, kPc, 3, true);
                   setText(f.text1, std::string(40, 'E'));
                   setText(f.text2, "");
               }},
              {"short event", shortEvent, calls(shortEvent, 26),
               [](DecodedFrame &f) {
                   decoded(f, 16, kPc, 4, true);
                   eventBytes(f, {9, 8, 7, 6, 4, 3, 0, 0, 0});
                   setText(f.text1, "");
               }},
              {"short four texts", shortFour, calls(shortFour, 26), [](DecodedFrame &f) {
                   decoded(f, 2, kPc, 5, true);
                   setText(f.text1, std::string(40, 'F'));
                   setText(f.text2, "FFFFF");
                   setText(f.text3, "");
                   setText(f.text4, "");
               }}}});
    }

    {
        // The largest data part: 253 data bytes, the last text reaching into them.
        Bytes data(253, 'M');
        // 253 data bytes plus 2 CRC bytes give L = 255, the most one length byte can hold.
        const Bytes big = sim::dataFrame(to(kPc, 1), FunctionPanelMessage, PanelMessageFourTexts, data);
        all.push_back({"LargestFrame",
                       {{"L = 255", big, calls(big, 26), [](DecodedFrame &f) {
                             decoded(f, 2, kPc, 1, true);
                             setText(f.text1, std::string(40, 'M'));
                             setText(f.text2, std::string(40, 'M'));
                             setText(f.text3, std::string(40, 'M'));
                             setText(f.text4, std::string(40, 'M'));
                         }}}});
    }

    return all;
}

class ReceiverTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReceiverTable, EveryCallReturnsTheExpectedRecord)
{
    // One receiver per case, so state carries across steps. `expected` starts zeroed, the record
    // the receiver must return before it has decoded anything.
    protocol::FrameReceiver receiver;
    DecodedFrame expected{};
    for (const Step &step : GetParam().steps) {
        ASSERT_EQ(step.bytes.size(), step.results.size()) << step.what;
        // `before` is what every byte but the last must return; `after` adds the step's change and
        // is what the last byte must return.
        const DecodedFrame before = expected;
        DecodedFrame after = expected;
        if (step.change)
            step.change(after);
        for (std::size_t i = 0; i < step.bytes.size(); ++i) {
            const bool last = i + 1 == step.bytes.size();
            DecodedFrame want = last ? after : before;
            // `result` is the only field that may differ from byte to byte.
            want.result = step.results[i];
            // kPc is passed as the receiver's own address on every call.
            const DecodedFrame got = receiver.feed(step.bytes[i], kPc);
            const std::string diff = prototest::differences(want, got);
            ASSERT_TRUE(diff.empty()) << step.what << ", byte " << i << " of " << step.bytes.size()
                                      << ":\n" << diff;
        }
        // The next step starts from this record, which is how later steps check that fields were
        // kept.
        expected = after;
    }
}

INSTANTIATE_TEST_SUITE_P(Receiver, ReceiverTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

} // namespace

/*
 * Tests the comunicaciones frame functions: the CRC against the standard XMODEM check value and
 * the textbook form, the exact bytes of two read requests, overflow checks that leave a header
 * unchanged, block framing and its byte checks, and the short-length rules of the data check.
 */
#include "HostError.h"
#include "comunicaciones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace comunicaciones;

namespace {
std::vector<std::uint8_t> bytes(std::initializer_list<int> v)
{
    std::vector<std::uint8_t> out;
    for (int b : v)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}
} // namespace

TEST(Crc16, KnownValues)
{
    const char *check = "123456789";
    // 0x31C3 is the published CRC-16/XMODEM check value of "123456789".
    EXPECT_EQ(Crc16Buffer(0, std::span(reinterpret_cast<const std::uint8_t *>(check), 9)), 0x31C3);
    EXPECT_EQ(Crc16Buffer(0, {}), 0);
    // One step equals the textbook XOR-then-shift form.
    for (int v = 0; v < 256; ++v) {
        // The textbook form XORs the byte into the high half first, then shifts eight times.
        // Crc16Byte must match it for every byte value.
        std::uint16_t c = 0x1234 ^ static_cast<std::uint16_t>(v << 8);
        for (int i = 0; i < 8; ++i)
            c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ 0x1021)
                             : static_cast<std::uint16_t>(c << 1);
        ASSERT_EQ(Crc16Byte(0x1234, v), c) << v;
    }
    EXPECT_THROW(Crc16Byte(0, 256), varnel::HostError);
}

TEST(Frame, ModelBlockReadRequest)
{
    Cabecera header{}, request{};
    CrearCabecera(header, kOrigenPC, 1, 10, kLeer, 1);
    CrearParametros(request, 255, 0, 0, 0);
    // Sync bytes, destination 1, source 30 = 0x1E, length 10, function 0x1A, command 151 = 0x97,
    // sequence 1, then CRC 0x0F44, low byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.end()),
              bytes({0xA5, 0x53, 0x01, 0x1E, 0x0A, 0x1A, 0x97, 0x01, 0x44, 0x0F}));
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.end()),
              bytes({0xFF, 0, 0, 0, 0, 0, 0, 0, 0x4F, 0x94}));
}

TEST(Frame, ZoneTextsReadRequest)
{
    Cabecera request{};
    CrearParametros(request, 1, 0, 9, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.end()),
              bytes({0x01, 0, 0x09, 0, 0, 0, 0, 0, 0x31, 0x0F}));
}

TEST(Frame, OutOfByteArgumentsOverflowAndLeaveHeader)
{
    Cabecera header{};
    CrearCabecera(header, kOrigenPC, 1, 10, kLeer, 1);
    const Cabecera before = header;
    struct Case { int src, dst, len, cmd, seq; };
    // Each case puts one argument outside 0 to 255, on either side.
    for (const Case c : {Case{30, 256, 10, 151, 1}, Case{30, 1, -1, 151, 1},
                         Case{30, 1, 10, 300, 1}, Case{30, 1, 10, 151, 256},
                         Case{-5, 1, 10, 151, 1}}) {
        try {
            CrearCabecera(header, c.src, c.dst, c.len, c.cmd, c.seq);
            FAIL() << "no overflow";
        } catch (const varnel::HostError &e) {
            EXPECT_EQ(e.number(), varnel::HostError::Overflow);
            EXPECT_EQ(e.hresult(), 0x800A0006u);
        }
        // Checked after every case: a throwing call must leave the earlier header exactly as it
        // was.
        EXPECT_EQ(header, before);
    }
    Cabecera request{};
    EXPECT_THROW(CrearParametros(request, 1, 256, 0, 0), varnel::HostError);
}

TEST(Frame, WriteBlockFramingRoundTrips)
{
    // The block is longer than the frame. Only the first 30 elements are sealed and sent.
    Bloque block(256, 0);
    PrefijoBloque(block, 1, 0, 9, 0);
    // Data occupies elements 8 to 27; elements 28 and 29 are the CRC slot filled by
    // AnadirCrcBloque.
    for (int i = 8; i < 28; ++i)
        block[i] = 'A' + i - 8;
    block[4] = 99; // the selector's zero bytes are reset by PrefijoBloque below
    PrefijoBloque(block, 1, 0, 9, 0);
    AnadirCrcBloque(block, 30);
    const auto wire = BytesDeBloque(block, 30);
    EXPECT_EQ(wire[4], 0);
    EXPECT_TRUE(ComprobarBloque(wire, 30));
    auto corrupt = wire;
    // A single flipped bit in the data must change the CRC.
    corrupt[12] ^= 0x01;
    EXPECT_FALSE(ComprobarBloque(corrupt, 30));
    // Trailing bytes beyond n are not looked at.
    auto longer = wire;
    longer.push_back(0xEE);
    longer.push_back(0x77);
    EXPECT_TRUE(ComprobarBloque(longer, 30));
}

TEST(Frame, OutOfByteBlockValueIsFoundBeforeSending)
{
    Bloque block(40, 0);
    PrefijoBloque(block, 0, 2, 0, 0);
    // Element 20 lies inside the covered range 0 to 37, so sealing throws.
    block[20] = 256;
    EXPECT_THROW(AnadirCrcBloque(block, 40), varnel::HostError);
    block[20] = 255;
    block[39] = -1; // outside n is never looked at... until it is sent
    // With n = 39 the CRC covers elements 0 to 36 and fills 37 and 38, so element 39 is read by
    // neither call; BytesDeBloque with 40 reaches it and throws.
    AnadirCrcBloque(block, 39);
    EXPECT_NO_THROW(BytesDeBloque(block, 39));
    EXPECT_THROW(BytesDeBloque(block, 40), varnel::HostError);
}

TEST(Frame, HeaderCheckLooksOnlyAtTheCrc)
{
    Cabecera sent{};
    CrearCabecera(sent, 7, 200, 42, 0x33, 99); // other addresses, command, sequence
    sent[0] = 0x00;                              // and a wrong sync byte
    // The CRC is recomputed after the sync byte is spoiled, so only non-CRC fields differ from a
    // normal header.
    const std::uint16_t crc = Crc16Cabecera(0, sent);
    sent[8] = crc & 0xFF;
    sent[9] = crc >> 8;
    Cabecera got{};
    EXPECT_TRUE(ComprobarCabecera(got, sent));
    // Byte 4 is the length field given to CrearCabecera.
    EXPECT_EQ(got[4], 42);
    sent[9] ^= 0x80;
    EXPECT_FALSE(ComprobarCabecera(got, sent));
    // Nine bytes are rejected before any CRC is computed.
    EXPECT_FALSE(ComprobarCabecera(got, std::span(sent).first(9)));
}

TEST(Frame, DataCheckOfShortLengths)
{
    const auto empty = bytes({});
    EXPECT_TRUE(ComprobarBloque(empty, 0));
    EXPECT_FALSE(ComprobarBloque(bytes({0x00}), 1)); // no room for a CRC
    // The CRC of zero bytes is 0, so two zero bytes form a valid empty data part.
    EXPECT_TRUE(ComprobarBloque(bytes({0x00, 0x00}), 2)); // CRC of nothing is 0
    EXPECT_FALSE(ComprobarBloque(bytes({0x01, 0x00}), 2));
    EXPECT_FALSE(ComprobarBloque(bytes({0x01, 0x02, 0x03}), 5)); // fewer bytes than announced
}

TEST(Crc16, BlockOfTwoOrFewerCoversNothingWhateverTheLength)
{
    // Both overloads agree, also for lengths where n - 2 would overflow.
    const Bloque values{1, 2, 3};
    const std::vector<std::uint8_t> raw{1, 2, 3};
    // The minimum int, where n - 2 would overflow, must also return the initial value untouched.
    for (const int n : {2, 1, 0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1}) {
        EXPECT_EQ(Crc16Bloque(0x1234, std::span<const int>(values), n), 0x1234) << n;
        EXPECT_EQ(Crc16Bloque(0x1234, std::span<const std::uint8_t>(raw), n), 0x1234) << n;
    }
    // n = 5 covers elements 0 to 2, the same three bytes as raw.
    EXPECT_EQ(Crc16Bloque(0, std::span<const int>(values), 5), Crc16Buffer(0, raw));
}

/*
 * Builds and checks the frames of the panel link: a ten-byte header, a ten-byte read request, and
 * a write block of int values that ends in its own CRC. Every CRC here comes from Crc16Byte, which
 * shifts a 16-bit register MSB-first, and every frame stores it low byte then high byte. Every int
 * that must become a byte goes through toByte, so a value outside 0 to 255 throws Overflow instead
 * of wrapping. A write block is built in order: PrefijoBloque sets the selector, the caller fills
 * the data, AnadirCrcBloque seals it, and BytesDeBloque gives the bytes to send. On receipt,
 * ComprobarCabecera and ComprobarBloque recompute the CRCs and compare them with the ones that
 * arrived.
 */
#include "comunicaciones.h"

#include "HostError.h"

#include <algorithm>

namespace comunicaciones {

namespace {
// Throws rather than casting, so 256 becomes Overflow and not 0, and -1 becomes Overflow and not
// 255.
std::uint8_t toByte(int value)
{
    if (value < 0 || value > 255)
        throw varnel::HostError::overflow();
    return static_cast<std::uint8_t>(value);
}
} // namespace

std::uint16_t Crc16Byte(std::uint16_t crc, int value, std::uint16_t polynomial)
{
    std::uint16_t c = crc;
    // The byte sits in the high half so that its top bit lines up with the register's top bit.
    // Example: Crc16Byte(0, 1) starts with d = 0x0100, whose bit reaches 0x8000 only on the eighth
    // step, so the result is 0 ^ 0x1021 = 0x1021.
    std::uint16_t d = static_cast<std::uint16_t>(toByte(value) << 8);
    for (int i = 0; i < 8; ++i) {
        // Testing the XOR of both top bits feeds in one data bit per step, which gives the same
        // result as XORing the whole byte into the register first.
        const bool top = ((c ^ d) & 0x8000) != 0;
        c = static_cast<std::uint16_t>(c << 1);
        if (top)
            c ^= polynomial;
        d = static_cast<std::uint16_t>(d << 1);
    }
    return c;
}

std::uint16_t Crc16Buffer(std::uint16_t initial, std::span<const std::uint8_t> bytes)
{
    std::uint16_t c = initial;
    for (std::uint8_t b : bytes)
        c = Crc16Byte(c, b);
    return c;
}

std::uint16_t Crc16Cabecera(std::uint16_t initial, std::span<const std::uint8_t> header)
{
    // Bytes 8 and 9 carry the CRC itself, so they are left out. The span must hold at least eight
    // bytes; ComprobarCabecera checks for ten before it calls this.
    return Crc16Buffer(initial, header.first(8));
}

std::uint16_t Crc16Bloque(std::uint16_t initial, std::span<const int> block, int n)
{
    // Checked first: n - 2 would overflow for the lowest n.
    if (n <= 2)
        return initial;
    // Only the covered elements must be present, because the last two are the CRC slot: n = 30
    // needs 28 elements.
    if (block.size() < static_cast<std::size_t>(n - 2))
        throw varnel::HostError::overflow();
    std::uint16_t c = initial;
    for (int i = 0; i < n - 2; ++i)
        c = Crc16Byte(c, block[static_cast<std::size_t>(i)]);
    return c;
}

std::uint16_t Crc16Bloque(std::uint16_t initial, std::span<const std::uint8_t> block, int n)
{
    if (n <= 2)
        return initial;
    if (block.size() < static_cast<std::size_t>(n - 2))
        throw varnel::HostError::overflow();
    // Same rule as the int overload. Here the values are already bytes, so nothing can throw
    // Overflow.
    return Crc16Buffer(initial, block.first(static_cast<std::size_t>(n - 2)));
}

Cabecera CabeceraEnlace(std::uint8_t destination, std::uint8_t source, std::uint8_t length,
                        std::uint8_t function, std::uint8_t command, std::uint8_t sequence)
{
    // The last two bytes are placeholders until the CRC of bytes 0 to 7 is known.
    Cabecera h{kSync1, kSync2, destination, source, length, function, command, sequence, 0, 0};
    const std::uint16_t crc = Crc16Cabecera(0, h);
    // Low byte first. For example, the test's read header has CRC 0x0F44 and is sent as 0x44,
    // 0x0F.
    h[8] = static_cast<std::uint8_t>(crc & 0xFF);
    h[9] = static_cast<std::uint8_t>(crc >> 8);
    return h;
}

void CrearCabecera(Cabecera &header, int source, int destination, int length, int command,
                   int sequence)
{
    // Every argument is checked before the header changes.
    const std::uint8_t d = toByte(destination), s = toByte(source), l = toByte(length),
                       c = toByte(command), q = toByte(sequence);
    header = CabeceraEnlace(d, s, l, static_cast<std::uint8_t>(kFuncionConfig), c, q);
}

void CrearParametros(Cabecera &request, int type, int parameter1, int parameter2, int parameter3)
{
    // A request has the header's shape without sync bytes: the type and three parameters, four
    // zeros, then the CRC. Type 255 with zero parameters gives CRC 0x944F.
    Cabecera r{toByte(type), toByte(parameter1), toByte(parameter2), toByte(parameter3), 0, 0, 0, 0,
               0, 0};
    const std::uint16_t crc = Crc16Cabecera(0, r);
    r[8] = static_cast<std::uint8_t>(crc & 0xFF);
    r[9] = static_cast<std::uint8_t>(crc >> 8);
    request = r;
}

void PrefijoBloque(Bloque &block, int type, int parameter1, int parameter2, int parameter3)
{
    // The block only grows. A longer block keeps its size and its data from element 8 on.
    if (block.size() < 8)
        block.resize(8, 0);
    block[0] = type;
    block[1] = parameter1;
    block[2] = parameter2;
    block[3] = parameter3;
    // Elements 4 to 7 are reset on every call, so a value left there earlier does not reach the
    // wire.
    std::fill(block.begin() + 4, block.begin() + 8, 0);
}

void AnadirCrcBloque(Bloque &block, int n)
{
    // With n below 2 there is no room for the two CRC elements.
    if (n < 2)
        throw varnel::HostError::overflow();
    if (block.size() < static_cast<std::size_t>(n))
        block.resize(static_cast<std::size_t>(n), 0);
    // A non-byte value among elements 0 to n-3 throws here, before the CRC slot is written,
    // although the block may already have grown.
    const std::uint16_t crc = Crc16Bloque(0, std::span<const int>(block), n);
    block[static_cast<std::size_t>(n - 2)] = crc & 0xFF;
    block[static_cast<std::size_t>(n - 1)] = crc >> 8;
}

bool ComprobarCabecera(Cabecera &header, std::span<const std::uint8_t> received)
{
    if (received.size() < 10)
        return false;
    // The header is copied whether or not the CRC matches. The sync bytes are not compared.
    std::copy_n(received.begin(), 8, header.begin());
    return Crc16Cabecera(0, received) == received[8] + 256 * received[9];
}

bool ComprobarBloque(std::span<const std::uint8_t> received, int n)
{
    // n = 0 means the frame has no data part, so there is nothing to check.
    if (n == 0)
        return true;
    if (n < 2 || received.size() < static_cast<std::size_t>(n))
        return false;
    return Crc16Bloque(0, received, n) == received[n - 2] + 256 * received[n - 1];
}

std::vector<std::uint8_t> BytesDeBloque(const Bloque &block, int n)
{
    if (n < 0 || block.size() < static_cast<std::size_t>(n))
        throw varnel::HostError::overflow();
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(toByte(block[static_cast<std::size_t>(i)]));
    return out;
}

} // namespace comunicaciones

#pragma once
// The one frame of the panel link: a ten-byte header with its own CRC-16,
// followed by an optional data part that ends with the CRC-16 of its data.
// CRC-16 is the XMODEM variant (poly 0x1021, init 0, no reflection), sent low byte first.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace comunicaciones {

using Cabecera = std::array<std::uint8_t, 10>;   // header, or the ten bytes of a read request
using Bloque = std::vector<int>;                 // write block: values checked to be bytes before use

constexpr std::uint16_t kPolinomio = 0x1021;
constexpr int kOrigenPC = 30;                    // source address of the PC
constexpr int kFuncionConfig = 0x1A;
constexpr std::uint8_t kSync1 = 0xA5;
constexpr std::uint8_t kSync2 = 0x53;
constexpr int kLongitudCabecera = 10;
constexpr int kLongitudPeticion = 10;

// Configuration commands.
constexpr int kLeer = 151, kEscribir = 150, kLeer701 = 161, kEscribir701 = 160;

std::uint16_t Crc16Byte(std::uint16_t crc, int value, std::uint16_t polynomial = kPolinomio);
std::uint16_t Crc16Buffer(std::uint16_t initial, std::span<const std::uint8_t> bytes);
// CRC of header bytes 0 to 7.
std::uint16_t Crc16Cabecera(std::uint16_t initial, std::span<const std::uint8_t> header);
// CRC of block elements 0 to n-3; for n <= 2 nothing is covered. Throws Overflow on a non-byte value.
std::uint16_t Crc16Bloque(std::uint16_t initial, std::span<const int> block, int n);
std::uint16_t Crc16Bloque(std::uint16_t initial, std::span<const std::uint8_t> block, int n);

// The header of any frame of the link: sync bytes, the six fields, and their CRC.
Cabecera CabeceraEnlace(std::uint8_t destination, std::uint8_t source, std::uint8_t length,
                        std::uint8_t function, std::uint8_t command, std::uint8_t sequence);

// Every argument must fit a byte; otherwise varnel::HostError Overflow and the header is untouched.
void CrearCabecera(Cabecera &header, int source, int destination, int length, int command,
                   int sequence);
void CrearParametros(Cabecera &request, int type, int parameter1, int parameter2, int parameter3);
// Sets the eight-byte block selector; grows the block to at least 8 elements.
void PrefijoBloque(Bloque &block, int type, int parameter1, int parameter2, int parameter3);
// Stores the CRC of elements 0..n-3 in n-2 (low) and n-1 (high); grows the block to n.
void AnadirCrcBloque(Bloque &block, int n);

// CRC check of the first ten received bytes; copies bytes 0 to 7 into header.
// False when fewer than ten bytes were received.
bool ComprobarCabecera(Cabecera &header, std::span<const std::uint8_t> received);
// CRC check of the first n received bytes. n = 0 passes; n = 1 leaves no room for a CRC and
// fails, as does a buffer shorter than n.
bool ComprobarBloque(std::span<const std::uint8_t> received, int n);

// Checks that elements 0..n-1 are bytes and returns them; throws Overflow otherwise.
std::vector<std::uint8_t> BytesDeBloque(const Bloque &block, int n);

} // namespace comunicaciones

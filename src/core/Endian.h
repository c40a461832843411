/*
 * Helpers that read and write unsigned integers of 1 to 8 bytes, and doubles, in little- or
 * big-endian byte order at any char pointer. Each reader builds a std::uint64_t, and each
 * fixed-width helper narrows or widens it to its own size. Doubles travel as their 64-bit pattern
 * through std::bit_cast.
 */
#pragma once

#include <bit>
#include <cstdint>

// Fixed-width integers in file bytes, at any offset (no alignment needed). Advantage and dBASE
// tables are little-endian; the Advantage and FoxPro memo file headers are big-endian.
namespace quillory {

// Walks from the last byte down so that p[0] ends in the lowest bits; bytes 0x34 0x12 read with
// size 2 give 0x1234. The unsigned char cast keeps bytes of 0x80 and above from sign-extending
// into the upper bits.
constexpr std::uint64_t readLe(const char* p, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(p[i]);
    return value;
}

// Walks from the first byte up, so the same bytes 0x34 0x12 give 0x3412.
constexpr std::uint64_t readBe(const char* p, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(p[i]);
    return value;
}

// Stores the lowest byte first; bits above 8 * size are dropped.
constexpr void writeLe(char* p, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        p[i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Stores the lowest byte last, at p[size - 1].
constexpr void writeBe(char* p, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        p[size - 1 - i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

constexpr std::uint16_t readLe16(const char* p) {
    return static_cast<std::uint16_t>(readLe(p, 2));
}
constexpr std::uint32_t readLe32(const char* p) {
    return static_cast<std::uint32_t>(readLe(p, 4));
}
constexpr std::uint64_t readLe64(const char* p) {
    return readLe(p, 8);
}
constexpr std::uint16_t readBe16(const char* p) {
    return static_cast<std::uint16_t>(readBe(p, 2));
}
constexpr std::uint32_t readBe32(const char* p) {
    return static_cast<std::uint32_t>(readBe(p, 4));
}
constexpr double readLeDouble(const char* p) {
    return std::bit_cast<double>(readLe64(p));
}

constexpr void writeLe16(char* p, std::uint16_t v) {
    writeLe(p, v, 2);
}
constexpr void writeLe32(char* p, std::uint32_t v) {
    writeLe(p, v, 4);
}
constexpr void writeLe64(char* p, std::uint64_t v) {
    writeLe(p, v, 8);
}
constexpr void writeBe16(char* p, std::uint16_t v) {
    writeBe(p, v, 2);
}
constexpr void writeBe32(char* p, std::uint32_t v) {
    writeBe(p, v, 4);
}
constexpr void writeLeDouble(char* p, double value) {
    writeLe64(p, std::bit_cast<std::uint64_t>(value));
}

} // namespace quillory

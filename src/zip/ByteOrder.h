/*
 * Reads and writes 16-bit and 32-bit little-endian numbers byte by byte, which works at odd
 * addresses and on machines of either byte order.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian fields of the ZIP structures, read from and written to bytes.
namespace qvn::zip {

inline std::uint16_t readLe16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline std::uint32_t readLe32(const std::uint8_t* at)
{
    // Each byte is widened to unsigned first: as a plain int, a top byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

inline void writeLe16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void writeLe32(std::uint8_t* at, std::uint32_t value)
{
    // The lowest byte goes first: 0x11223344 is written as 44 33 22 11.
    for (std::size_t i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace qvn::zip

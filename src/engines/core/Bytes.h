/*
 * Appends and reads 16-bit and 32-bit integers, low byte first; the 32-bit forms are built from
 * the 16-bit ones. The readers check no bounds, so the caller makes sure the bytes exist.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian integers in byte strings, as every ZIP record stores them.
namespace qvn::engines {

inline void put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::uint16_t get16(std::string_view in, std::size_t at)
{
    // Without the unsigned casts a byte from 0x80 up could sign-extend and spoil the high bits.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                      (static_cast<unsigned char>(in[at + 1]) << 8));
}

inline std::uint32_t get32(std::string_view in, std::size_t at)
{
    return get16(in, at) | (static_cast<std::uint32_t>(get16(in, at + 2)) << 16);
}

} // namespace qvn::engines

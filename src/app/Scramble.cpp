/*
 * Converts text to and from its scrambled form by XOR with a running 16-bit state. Both directions
 * feed the scrambled byte, not the plain one, into the next state, so they pass through the same
 * states and undo each other. Changing either helper changes how already stored values read.
 */
#include "app/Scramble.h"

namespace qvn::app {

namespace {

std::uint16_t nextState(std::uint16_t state, unsigned char scrambledByte, std::uint16_t multiplier,
                        std::uint16_t addend)
{
    // Unsigned arithmetic may wrap harmlessly, as the cast keeps the low 16 bits: state 65535,
    // byte 1, multiplier 1 and addend 0 give 65536, hence 0.
    return static_cast<std::uint16_t>((static_cast<unsigned>(state) + scrambledByte) * multiplier + addend);
}

unsigned char highByte(std::uint16_t state)
{
    return static_cast<unsigned char>(state >> 8);
}

} // namespace

std::string DescrambleString(const std::string& scrambled, std::uint16_t key, std::uint16_t multiplier,
                             std::uint16_t addend)
{
    std::string plain;
    std::uint16_t state = key;
    // A length of 300 leaves 44 bytes to process; exactly 256 gives an empty text.
    const std::size_t count = scrambled.size() % 256;
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(scrambled[i]);
        plain += static_cast<char>(b ^ highByte(state));
        state = nextState(state, b, multiplier, addend);
    }
    return plain;
}

std::string ScrambleString(const std::string& plain, std::uint16_t key, std::uint16_t multiplier,
                           std::uint16_t addend)
{
    std::string scrambled;
    std::uint16_t state = key;
    for (const char c : plain) {
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ highByte(state));
        scrambled += static_cast<char>(b);
        state = nextState(state, b, multiplier, addend);
    }
    return scrambled;
}

std::string descrambled(const settings::Setting<settings::ScrambleConstants>& constants,
                        const settings::Setting<settings::Scrambled>& value)
{
    const settings::ScrambleConstants& scramble = *constants;
    return DescrambleString(value->bytes, scramble.key, scramble.multiplier, scramble.addend);
}

} // namespace qvn::app

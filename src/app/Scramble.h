#pragma once

#include <cstdint>
#include <string>

#include "settings/Settings.h"

namespace qvn::app {

// Gives the plain text of a scrambled one. A 16-bit state starts at the key;
// each scrambled byte b yields b XOR the state's high byte, after which the
// state becomes (state + b) * multiplier + addend (mod 65536). The count of
// bytes processed is 8 bits wide: only the first (length mod 256) bytes count.
std::string DescrambleString(const std::string& scrambled, std::uint16_t key, std::uint16_t multiplier,
                             std::uint16_t addend);

// The stored form of a plain text: the text that DescrambleString turns back
// into it (at most 255 bytes survive the round trip).
std::string ScrambleString(const std::string& plain, std::uint16_t key, std::uint16_t multiplier,
                           std::uint16_t addend);

// The plain text of a scrambled setting, with the [Scramble] constants (asked
// for first, so that their error comes before the value's).
std::string descrambled(const settings::Setting<settings::ScrambleConstants>& constants,
                        const settings::Setting<settings::Scrambled>& value);

} // namespace qvn::app

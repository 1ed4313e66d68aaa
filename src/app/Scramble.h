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

// The plain value of a setting stored as hex of its scrambled bytes.
std::string descrambledSetting(const settings::Settings& settings, const std::string& section,
                               const std::string& key);

} // namespace qvn::app

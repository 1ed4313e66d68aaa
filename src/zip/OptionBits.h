#pragma once

#include <cstdint>

namespace qvn::zip {

// Whether bit n (0 = lowest) of an option byte is set.
constexpr bool hasBit(std::uint8_t options, unsigned bit)
{
    return ((static_cast<unsigned>(options) >> bit) & 1U) != 0;
}

} // namespace qvn::zip

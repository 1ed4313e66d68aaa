#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/Error.h"

// File positions and sizes of the archive component are 32-bit signed
// integers, and arithmetic on them is checked: a value that does not fit
// raises RangeError, an overflow raises OverflowError. Nothing wraps.
namespace qvn::zip {

[[noreturn]] inline void rangeCheckFailed()
{
    throw platform::RangeError("Range check error");
}

[[noreturn]] inline void overflowFailed()
{
    throw platform::OverflowError("Integer overflow");
}

template <typename T>
std::int32_t toInt32(T value)
{
    static_assert(std::is_integral_v<T>);
    if (!std::in_range<std::int32_t>(value))
        rangeCheckFailed();
    return static_cast<std::int32_t>(value);
}

inline std::int32_t checkedAdd(std::int32_t a, std::int32_t b)
{
    std::int32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        overflowFailed();
    return sum;
}

inline std::int32_t checkedSub(std::int32_t a, std::int32_t b)
{
    std::int32_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        overflowFailed();
    return difference;
}

} // namespace qvn::zip

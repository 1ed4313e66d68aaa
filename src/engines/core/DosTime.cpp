/*
 * Packs a local time into DOS date and time fields, clamping years outside the seven-bit year.
 */
#include "DosTime.h"

#include "platform/LocalTime.h"

namespace qvn::engines {

std::uint32_t toDosDateTime(std::time_t t)
{
    std::tm tm = platform::localTime(t);
    if (tm.tm_year < 80)
        return (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
    if (tm.tm_year > 207)
        return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u); // 2107-12-31 23:59:58
    auto date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Odd seconds round down: 13:45:31 stores 13, 45 and 15, read back as 13:45:30.
    auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return date << 16 | time;
}

} // namespace qvn::engines

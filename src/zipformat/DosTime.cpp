/*
 * Packs and unpacks calendar fields by shifts and masks. Reading splits the two 16-bit values
 * first and lets mktime turn the fields into a time; writing clamps the year before packing, so a
 * round trip is exact only to two seconds.
 */
#include "zipformat/DosTime.h"

#include "platform/LocalTime.h"

namespace qvn::zipformat {

DosDateTime decodeDosDateTime(std::uint16_t date, std::uint16_t time)
{
    // Date 0x5921 gives 44 from the top seven bits, so 2024, then month 9 and day 1.
    const unsigned d = date;
    const unsigned t = time;
    return DosDateTime{
        .year = 1980U + (d >> 9U),
        .month = (d >> 5U) & 0x0FU,
        .day = d & 0x1FU,
        .hour = t >> 11U,
        .minute = (t >> 5U) & 0x3FU,
        .second = (t & 0x1FU) * 2U,
    };
}

std::time_t dosDateTimeToTime(std::uint16_t date, std::uint16_t time)
{
    const DosDateTime fields = decodeDosDateTime(date, time);
    std::tm local{};
    local.tm_year = static_cast<int>(fields.year) - 1900;
    local.tm_mon = static_cast<int>(fields.month) - 1;
    local.tm_mday = static_cast<int>(fields.day);
    local.tm_hour = static_cast<int>(fields.hour);
    local.tm_min = static_cast<int>(fields.minute);
    local.tm_sec = static_cast<int>(fields.second);
    // A negative value makes mktime work out whether daylight saving time applies; 0 would shift
    // summer times by an hour.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::uint32_t toDosDateTime(std::time_t t)
{
    std::tm tm = platform::localTime(t);
    if (tm.tm_year < 80)
        return (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
    if (tm.tm_year > 207)
        return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u); // 2107-12-31 23:59:58
    auto date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return date << 16 | time;
}

} // namespace qvn::zipformat

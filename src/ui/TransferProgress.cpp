#include "ui/TransferProgress.h"

#include <cstdio>

namespace qvn::ui {

namespace {

std::string bytesText(double bytes)
{
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1024.0 && unit + 1 < std::size(units)) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

} // namespace

std::string describeTransfer(const std::string& fileName, std::int64_t bytesDone, double bytesPerSecond)
{
    return fileName + "  " + bytesText(static_cast<double>(bytesDone)) + "  " + bytesText(bytesPerSecond) + "/s";
}

} // namespace qvn::ui

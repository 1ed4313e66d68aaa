/*
 * Builds a file's progress text from the transfer status and a rate, with byte counts scaled to a
 * readable unit.
 */
#include "ui/TransferProgress.h"

#include <algorithm>
#include <cstdio>

namespace qvn::ui {

namespace {

std::string bytesText(double bytes)
{
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    // Divides until the number is below 1024 or the units run out: 1572864 becomes 1536, then 1.5
    // with "MiB".
    while (bytes >= 1024.0 && unit + 1 < std::size(units)) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

} // namespace

std::string describeTransfer(const TransferStatus& status, double bytesPerSecond)
{
    if (status.fileName.empty())
        return {};
    std::string text = status.fileName + "  " + bytesText(static_cast<double>(status.bytesDone));
    if (status.totalBytes) {
        const std::int64_t total = *status.totalBytes;
        // An empty file counts as 100%, which also avoids dividing by zero; more bytes than
        // announced stay at 100.
        const std::int64_t percent = total > 0 ? std::clamp<std::int64_t>(status.bytesDone * 100 / total, 0, 100) : 100;
        text += " of " + bytesText(static_cast<double>(total)) + " (" + std::to_string(percent) + "%)";
    }
    return text + "  " + bytesText(bytesPerSecond) + "/s";
}

} // namespace qvn::ui

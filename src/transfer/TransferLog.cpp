/*
 * Builds log entries from the local time, the run's context and an event, masks secrets in them
 * and appends them to a file. beginRun must come first for the lines to carry a run id.
 */
#include "transfer/TransferLog.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "platform/LocalTime.h"
#include "platform/SecretMask.h"
#include "platform/UserFiles.h"

namespace qvn::transfer {

namespace {

std::string localTime()
{
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::localTime(now);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

void TransferLog::beginRun(const std::string& context)
{
    std::random_device random;
    char id[16];
    std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(random()));
    context_ = std::string("run ") + id + " " + context;
}

void TransferLog::write(std::string_view event) const
{
    if (path_.empty())
        return;
    std::string line = platform::maskSecrets(localTime() + " " + context_ + " " + std::string(event));
    // A line break inside an event would split its entry in two.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
    platform::appendPrivateLine(path_, line);
}

std::string defaultTransferLogPath()
{
    return platform::userFile(platform::UserFolder::State, "qvnlink/transfer.log").value_or("");
}

std::string quotedName(std::string_view name)
{
    std::string text = "\"";
    // The cast keeps bytes from 0x80 up, negative where char is signed, from passing as control
    // characters.
    for (const char c : name)
        text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return text + "\"";
}

} // namespace qvn::transfer

/*
 * Fills one callback block per message and passes it to the caller through send(), which raises
 * RunStopped on a stop answer. Questions read their answer from the block that send() returns.
 * Processed bytes gather in pending_ and go out when enough bytes or enough time has passed, so a
 * file's reporting runs from beginFile() through progress() and tick() to endFile(), which sends
 * the rest.
 */
#include "Reporter.h"

#include <algorithm>
#include <cstring>

#include "EngineError.h"
#include "BlockTexts.h"

namespace qvn::engines {

namespace {
constexpr std::int64_t kProgressBytes = 1 << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
} // namespace

Reporter::Reporter(TZEDCallback callback, void* caller)
    : callback_(callback), caller_(caller), lastProgress_(std::chrono::steady_clock::now())
{
}

TZEDCallbackInfo Reporter::send(std::uint32_t code, std::uint32_t flags, std::int32_t value, std::string_view text)
{
    TZEDCallbackInfo info{};
    info.caller = caller_;
    info.messageCode = code;
    info.flags = flags;
    info.value = value;
    const std::string blockText = toBlockText(text);
    // Longer text is cut; the block starts zeroed, so the last byte stays as the terminator.
    std::size_t n = std::min(blockText.size(), sizeof info.text - 1);
    if (n > 0)
        std::memcpy(info.text, blockText.data(), n);
    if (callback_ && callback_(&info) == QVN_CALLBACK_STOP)
        throw RunStopped{};
    // Without a callback the block comes back as it was filled, so a question sent with flags and
    // value 0 reads as a no.
    return info;
}

void Reporter::batch(std::int32_t files, std::int32_t bytes)
{
    send(QVN_MSG_BATCH_COUNT, 0, files, {});
    send(QVN_MSG_BATCH_SIZE, 0, bytes, {});
}

void Reporter::beginFile(std::string_view name, std::int64_t size)
{
    lastProgress_ = std::chrono::steady_clock::now();
    // The field has 32 bits: a file of 3 GiB is announced as 2147483647.
    send(QVN_MSG_BEGIN_FILE, 0, static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX)), name);
}

void Reporter::progress(std::int64_t bytes)
{
    pending_ += bytes;
    // With nothing pending, 2.5 MiB sends two messages of 1 MiB and leaves 512 KiB for the time
    // check below.
    while (pending_ >= kProgressBytes) {
        pending_ -= kProgressBytes;
        lastProgress_ = std::chrono::steady_clock::now();
        send(QVN_MSG_PROGRESS, 0, static_cast<std::int32_t>(kProgressBytes), {});
    }
    if (std::chrono::steady_clock::now() - lastProgress_ >= kProgressInterval)
        flushProgress();
}

void Reporter::tick()
{
    // Sends a message even when nothing is pending, with amount 0, which still gives the caller a
    // chance to stop.
    if (std::chrono::steady_clock::now() - lastProgress_ >= kProgressInterval)
        flushProgress();
}

void Reporter::endFile()
{
    if (pending_ > 0)
        flushProgress();
}

void Reporter::flushProgress()
{
    auto amount = static_cast<std::int32_t>(pending_);
    pending_ = 0;
    lastProgress_ = std::chrono::steady_clock::now();
    send(QVN_MSG_PROGRESS, 0, amount, {});
}

void Reporter::trace(std::string_view line)
{
    send(QVN_MSG_TRACE, 0, 0, line);
}

void Reporter::skipped(std::string_view name, int code, int detail)
{
    // The code takes the low 8 bits and the detail those above: code 8 with detail 13 gives 13 *
    // 256 + 8 = 3336.
    send(QVN_MSG_SKIPPED, 0, static_cast<std::int32_t>((static_cast<unsigned>(detail) << 8) | static_cast<unsigned>(code)), name);
}

void Reporter::endBatch()
{
    send(QVN_MSG_END_BATCH, 0, 0, {});
}

void Reporter::failed(std::string_view reason, int systemCode)
{
    send(QVN_MSG_RUN_FAILED, 0, systemCode, reason);
}

bool Reporter::askPassword(std::string_view name, int triesLeft, std::string& password)
{
    if (!callback_)
        return false;
    TZEDCallbackInfo info = send(QVN_MSG_PASSWORD, 0, triesLeft, name);
    if (info.flags != 1)
        return false;
    // The length is bounded by the field, as the caller may fill it without a terminator.
    password.assign(info.text, strnlen(info.text, sizeof info.text));
    return true;
}

bool Reporter::askExtractDamaged(std::string_view name)
{
    return send(QVN_MSG_DAMAGED, 0, 0, name).flags == 1;
}

bool Reporter::askOverwrite(std::string_view name, bool diskFileOlder)
{
    // flags carries part of the question here, so the answer comes back in value.
    return send(QVN_MSG_OVERWRITE, diskFileOlder ? 1 : 0, 0, name).value == 1;
}

} // namespace qvn::engines


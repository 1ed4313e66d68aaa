/*
 * Puts transfer updates on a borrowed line that may be null. Interrupts are caught by a member, so
 * cancelling works even when nothing is shown.
 */
#include "ui/TerminalTransferProgress.h"

namespace qvn::ui {

TerminalTransferProgress::TerminalTransferProgress(TerminalLine* line) : line_(line) {}

TerminalTransferProgress::~TerminalTransferProgress()
{
    if (line_ != nullptr)
        line_->end();
}

void TerminalTransferProgress::update(const TransferStatus& status)
{
    if (line_ == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    const bool changed = status.phase != lastPhase_ || status.fileName != lastFile_;
    if (!changed && now - lastShown_ < std::chrono::seconds(1))
        return;
    // Must come before lastFile_ is overwritten. A new file gets a new clock, since a rate over
    // the earlier files' time would be too low.
    if (status.fileName != lastFile_)
        rate_ = TransferRate();
    lastShown_ = now;
    lastPhase_ = status.phase;
    lastFile_ = status.fileName;
    const std::string file = describeTransfer(status, rate_.bytesPerSecond(status.bytesDone));
    line_->rewrite(status.phase + (status.phase.empty() || file.empty() ? "" : "  ") + file);
}

bool TerminalTransferProgress::cancelRequested() const
{
    return interrupts_.interrupted();
}

} // namespace qvn::ui

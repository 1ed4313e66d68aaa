#include "ui/TerminalTransferProgress.h"

namespace qvn::ui {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

} // namespace

TerminalTransferProgress::TerminalTransferProgress(TerminalLine* line) : line_(line)
{
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previous_);
}

TerminalTransferProgress::~TerminalTransferProgress()
{
    ::sigaction(SIGINT, &previous_, nullptr);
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
    return interrupted != 0;
}

} // namespace qvn::ui

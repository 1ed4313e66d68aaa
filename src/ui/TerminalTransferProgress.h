#pragma once

#include <chrono>
#include <string>

#include "ui/InterruptCatcher.h"
#include "ui/TerminalLine.h"
#include "ui/TransferProgress.h"

namespace qvn::ui {

// The transfer progress of the terminal modes: the phase and the file's line
// on the terminal line (when there is one to show it on), at most once a
// second unless the phase or the file changes. Ctrl-C while it lives is the
// Cancel button: the transfer ends as if the connection broke, and the
// process lives on to say so.
class TerminalTransferProgress : public TransferProgress {
public:
    // line is null when standard error is no terminal: nothing is shown.
    explicit TerminalTransferProgress(TerminalLine* line);
    ~TerminalTransferProgress() override;
    TerminalTransferProgress(const TerminalTransferProgress&) = delete;
    TerminalTransferProgress& operator=(const TerminalTransferProgress&) = delete;

    void update(const TransferStatus& status) override;
    bool cancelRequested() const override;

private:
    TerminalLine* line_;
    InterruptCatcher interrupts_;
    TransferRate rate_;
    std::chrono::steady_clock::time_point lastShown_;
    std::string lastPhase_;
    std::string lastFile_;
};

} // namespace qvn::ui

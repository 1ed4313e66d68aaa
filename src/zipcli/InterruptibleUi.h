#pragma once

#include <optional>

#include "ui/InterruptCatcher.h"
#include "ui/TerminalUi.h"
#include "zipcli/TypedNames.h"

namespace qvn::zipcli {

// The terminal UI of qvnzip: an interrupt (Ctrl-C) during an archive run
// presses the progress dialog's Cancel, so that the run stops at the engine's
// next message and a cancelled add puts the archive back. An interrupt also
// ends a question waiting for its answer, which then takes its default.
// Its boxes name files as the user typed them.
class InterruptibleUi : public ui::TerminalUi {
public:
    using TerminalUi::TerminalUi;

    // Installs the interrupt handler; until then Ctrl-C ends the process.
    void catchInterrupts();
    // Whether Ctrl-C was pressed since catchInterrupts.
    bool interrupted() const;

    TypedNames& typedNames() { return typedNames_; }

    ui::Answer messageBox(const ui::MessageBoxRequest& request) override;
    void processMessages() override;
    std::unique_ptr<ui::ProgressDialog> createProgressDialog(ui::ProgressDialog::CancelListener onCancel) override;

private:
    ui::ProgressDialog::CancelListener cancelRun_;
    std::optional<ui::InterruptCatcher> interrupts_;
    TypedNames typedNames_;
};

} // namespace qvn::zipcli

#include "zipcli/InterruptibleUi.h"

#include <csignal>
#include <signal.h>

namespace qvn::zipcli {

namespace {

volatile std::sig_atomic_t pendingInterrupt = 0;
volatile std::sig_atomic_t seenInterrupt = 0;

extern "C" void noteInterrupt(int)
{
    pendingInterrupt = 1;
    seenInterrupt = 1;
}

// The terminal's progress dialog, through which an interrupt reaches the run
// for as long as the dialog lives.
class InterruptibleProgress : public ui::ProgressDialog {
public:
    InterruptibleProgress(std::unique_ptr<ui::ProgressDialog> inner, CancelListener& cancelRun,
                          CancelListener onCancel)
        : inner_(std::move(inner)), cancelRun_(cancelRun)
    {
        cancelRun_ = std::move(onCancel);
    }
    ~InterruptibleProgress() override { cancelRun_ = nullptr; }

    void show() override { inner_->show(); }
    void hide() override { inner_->hide(); }
    void showFileName(const std::string& name) override { inner_->showFileName(name); }
    void setProgressMax(int maximum) override { inner_->setProgressMax(maximum); }
    void setProgressPosition(int position) override { inner_->setProgressPosition(position); }

private:
    std::unique_ptr<ui::ProgressDialog> inner_;
    CancelListener& cancelRun_;
};

} // namespace

InterruptibleUi::~InterruptibleUi()
{
    if (catching_)
        std::signal(SIGINT, SIG_DFL);
}

void InterruptibleUi::catchInterrupts()
{
    // Without SA_RESTART, so that a read waiting for an answer ends.
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    pendingInterrupt = 0;
    seenInterrupt = 0;
    ::sigaction(SIGINT, &action, nullptr);
    catching_ = true;
}

bool InterruptibleUi::interrupted() const
{
    return seenInterrupt != 0;
}

void InterruptibleUi::processMessages()
{
    TerminalUi::processMessages();
    if (pendingInterrupt != 0 && cancelRun_) {
        pendingInterrupt = 0;
        cancelRun_();
    }
}

std::unique_ptr<ui::ProgressDialog> InterruptibleUi::createProgressDialog(ui::ProgressDialog::CancelListener onCancel)
{
    return std::make_unique<InterruptibleProgress>(TerminalUi::createProgressDialog(onCancel), cancelRun_,
                                                   std::move(onCancel));
}

} // namespace qvn::zipcli

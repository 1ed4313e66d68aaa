/*
 * Lets an interrupt at the terminal cancel the run going on. Creating a progress dialog stores the
 * run's cancel listener in cancelRun_, processMessages calls it when an interrupt has come in, and
 * destroying the dialog empties it again. Until catchInterrupts has been called, processMessages
 * does no more than the terminal's own.
 */
#include "zipcli/InterruptibleUi.h"

namespace qvn::zipcli {

namespace {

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
    // Without this, an interrupt could still call the listener of a run whose dialog is gone. It
    // clears whatever listener is stored, so two dialogs must not overlap.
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

void InterruptibleUi::catchInterrupts()
{
    interrupts_.emplace(ui::InterruptCatcher::WaitingReads::End);
}

bool InterruptibleUi::interrupted() const
{
    return interrupts_ && interrupts_->interrupted();
}

ui::Answer InterruptibleUi::messageBox(const ui::MessageBoxRequest& request)
{
    ui::MessageBoxRequest shown = request;
    shown.text = typedNames_.shown(request.text);
    shown.detail = typedNames_.shown(request.detail);
    return TerminalUi::messageBox(shown);
}

void InterruptibleUi::processMessages()
{
    TerminalUi::processMessages();
    // takeInterrupt comes last, so an interrupt is not taken while there is no run to cancel.
    if (interrupts_ && cancelRun_ && interrupts_->takeInterrupt())
        cancelRun_();
}

std::unique_ptr<ui::ProgressDialog> InterruptibleUi::createProgressDialog(ui::ProgressDialog::CancelListener onCancel)
{
    // std::move only casts here: the listener is moved from inside make_unique, after the inner
    // dialog was created with it, whichever argument is evaluated first.
    return std::make_unique<InterruptibleProgress>(TerminalUi::createProgressDialog(onCancel), cancelRun_,
                                                   std::move(onCancel));
}

} // namespace qvn::zipcli

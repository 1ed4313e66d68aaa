/*
 * Answers the program's requests for boxes, dialogs and progress windows with Qt ones, translating
 * its enums and UTF-8 texts both ways. The main window's close event reaches mainWindowClosed()
 * through an event filter; with work under way it marks the services as closing, cancels the
 * progress windows and leaves the quitting to CommandGate. From then on the boxes are no longer
 * shown, so the command can unwind without waiting for a user. The two QPointers follow the
 * progress windows handed out to callers and turn null when those are destroyed.
 */
#include "gui/QtUiServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "gui/CaptionWidth.h"
#include "gui/CommandGate.h"
#include "gui/InputBoxDialog.h"
#include "gui/QtText.h"
#include "gui/TProgressForm.h"
#include "gui/TransferProgressBox.h"
#include "platform/FileSystem.h"

namespace qvn::gui {

namespace {

QMessageBox::Icon iconOf(ui::Icon icon)
{
    switch (icon) {
    case ui::Icon::None:
        return QMessageBox::NoIcon;
    case ui::Icon::Information:
        return QMessageBox::Information;
    case ui::Icon::Question:
        return QMessageBox::Question;
    case ui::Icon::Stop:
    case ui::Icon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(ui::Buttons buttons)
{
    switch (buttons) {
    case ui::Buttons::Ok:
        return QMessageBox::Ok;
    case ui::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case ui::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ui::Buttons::YesYesToAllNoCancel:
        return QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton buttonOf(ui::Answer answer)
{
    switch (answer) {
    case ui::Answer::Ok:
        return QMessageBox::Ok;
    case ui::Answer::Cancel:
        return QMessageBox::Cancel;
    case ui::Answer::Yes:
        return QMessageBox::Yes;
    case ui::Answer::YesToAll:
        return QMessageBox::YesToAll;
    case ui::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Takes the result of exec(), the value of the pressed button. Ok and any value not listed become
// Answer::Ok.
ui::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return ui::Answer::Yes;
    case QMessageBox::YesToAll:
        return ui::Answer::YesToAll;
    case QMessageBox::No:
        return ui::Answer::No;
    case QMessageBox::Cancel:
        return ui::Answer::Cancel;
    default:
        return ui::Answer::Ok;
    }
}

} // namespace

// Tells the services when the main window is closed.
class QtUiServices::CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QtUiServices& services) : services_(services) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window is compared again because one set earlier keeps its filter; returning false
        // lets the close go on as usual.
        if (event->type() == QEvent::Close && watched == services_.mainWindow_)
            services_.mainWindowClosed();
        return false;
    }

private:
    QtUiServices& services_;
};

QtUiServices::QtUiServices(std::string title) : UiServices(std::move(title)), closeWatcher_(new CloseWatcher(*this))
{
}

// Defaulted here because unique_ptr can delete a CloseWatcher only where the class is complete.
QtUiServices::~QtUiServices() = default;

void QtUiServices::setMainWindow(QWidget* window)
{
    // The window must not be null, as the filter is installed on it at once.
    mainWindow_ = window;
    window->installEventFilter(closeWatcher_.get());
}

void QtUiServices::mainWindowClosed()
{
    if (!CommandGate::instance().busy() && !transferBox_ && !progressForm_)
        return; // no command runs: the window simply closes
    // Set before the cancels, so that a box asked for while the command unwinds is answered
    // without being shown.
    setClosing();
    if (transferBox_)
        transferBox_->requestCancel();
    if (progressForm_)
        progressForm_->CancelClick();
    // The windows that refuse to close (the progress boxes) are gone by then.
    CommandGate::instance().whenIdle([] { QCoreApplication::quit(); });
}

ui::Answer QtUiServices::messageBox(const ui::MessageBoxRequest& request)
{
    if (closing())
        return answerWhenClosing(request);
    QMessageBox box(iconOf(request.icon), toQt(captionOf(request.caption)), toQt(request.text),
                    buttonsOf(request.buttons), dialogParent());
    box.setDefaultButton(buttonOf(request.defaultButton));
    if (!request.facts.empty())
        box.setInformativeText(toQt(request.facts));
    if (!request.detail.empty())
        box.setDetailedText(toQt(request.detail));
    // Comes last: it adds a row to the box's grid, which Qt may lay out anew when the texts above
    // are set.
    fitCaption(box);
    return answerOf(box.exec());
}

std::optional<std::string> QtUiServices::inputBox(const ui::InputBoxRequest& request)
{
    if (closing())
        return std::nullopt;
    InputBoxDialog dialog(toQt(captionOf(request.caption)), toQt(request.prompt), toQt(request.initialText),
                          request.maxLength, request.secret, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return fromQt(dialog.text());
}

std::optional<std::string> QtUiServices::openFileDialog()
{
    if (closing())
        return std::nullopt;
    QFileDialog dialog(mainWindow_);
    // AnyFile also accepts a typed name for which no file exists, so the caller can't rely on the
    // file being there.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return platform::pathTextOf(fromQt(dialog.selectedFiles().front()));
}

QWidget* QtUiServices::dialogParent() const
{
    // While a transfer runs the other windows are disabled: its box owns the
    // boxes shown meanwhile.
    if (transferBox_)
        return transferBox_;
    return mainWindow_;
}

void QtUiServices::processMessages()
{
    // AllEvents lets user input in too: a click then meets the gate, and a close of the main
    // window is handled inside the running command.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<ui::ProgressDialog> QtUiServices::createProgressDialog(ui::ProgressDialog::CancelListener onCancel)
{
    auto dialog = std::make_unique<QtProgressDialog>(toQt(title()), mainWindow_, std::move(onCancel));
    progressForm_ = &dialog->form();
    // A run begun after the close has missed the cancel sent by mainWindowClosed(), so it is
    // cancelled here.
    if (closing())
        dialog->form().CancelClick(); // the run ends at its first message
    return dialog;
}

void QtUiServices::beep()
{
    QApplication::beep();
}

std::unique_ptr<ui::TransferProgress> QtUiServices::beginTransferProgress()
{
    auto box = std::make_unique<TransferProgressBox>(toQt(title()), mainWindow_);
    // Kept so that dialogParent() gives later boxes this one as their parent; null again once the
    // caller drops it.
    transferBox_ = box.get();
    if (closing())
        box->requestCancel();
    return box;
}

} // namespace qvn::gui

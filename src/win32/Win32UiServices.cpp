/*
 * Puts the program's questions and progress windows on the screen with Windows means. The caller
 * owns the progress windows; this object keeps plain pointers to them, which callbacks given to
 * the windows clear, so it must outlive them. Once closeDuringCommand has marked the services as
 * closing, message boxes, input boxes and the open dialog are answered without being shown, and a
 * new progress window is cancelled as soon as it is made.
 */
#include "win32/Win32UiServices.h"

#include <commdlg.h>

#include "platform/FileSystem.h"
#include "win32/Boxes.h"
#include "win32/MessagePump.h"
#include "win32/TProgressForm.h"
#include "win32/TransferProgressBox.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

// Pairs of label and pattern, each ended by a NUL. The list must end with two: the literal's own
// terminator is the second.
constexpr wchar_t AcceptedTypes[] = L"Files to send (*.gbk;*.doc;*.zip;*.pdf;*.rar)\0*.gbk;*.doc;*.zip;*.pdf;*.rar\0"
                                    L"All files (*.*)\0*.*\0";

std::wstring currentFolder()
{
    // Asked with no buffer, the system returns the size with the NUL; the second call returns the
    // length without it, so the resize drops the NUL. For "C:\Temp" that is 8, then 7.
    std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

} // namespace

Win32UiServices::Win32UiServices(std::string title) : UiServices(std::move(title)) {}

HWND Win32UiServices::boxOwner() const
{
    return transferBox_ != nullptr ? transferBox_->handle() : mainWindow_;
}

void Win32UiServices::closeDuringCommand()
{
    // Marked first, so that a question coming up during the cancelling below already finds the
    // services closing.
    setClosing();
    if (transferBox_ != nullptr)
        transferBox_->requestCancel();
    if (progressForm_ != nullptr)
        progressForm_->CancelClick();
}

ui::Answer Win32UiServices::messageBox(const ui::MessageBoxRequest& request)
{
    if (closing())
        return answerWhenClosing(request);
    return showMessageBox(boxOwner(), captionOf(request.caption), request);
}

std::optional<std::string> Win32UiServices::inputBox(const ui::InputBoxRequest& request)
{
    if (closing())
        return std::nullopt;
    return showInputBox(boxOwner(), captionOf(request.caption), request);
}

ui::Answer Win32UiServices::askOverwrite(const ui::OverwriteQuestion& question)
{
    // Only this copy gets backslashes; the caller's question keeps the engine's name.
    ui::OverwriteQuestion shown = question;
    shown.name = withBackslashes(shown.name);
    return UiServices::askOverwrite(shown);
}

std::optional<std::string> Win32UiServices::askPassword(const ui::PasswordQuestion& question)
{
    return UiServices::askPassword({withBackslashes(question.name), question.firstTry});
}

ui::Answer Win32UiServices::askDamagedFile(const ui::DamagedFileQuestion& question)
{
    return UiServices::askDamagedFile({withBackslashes(question.name)});
}

std::optional<std::string> Win32UiServices::openFileDialog()
{
    if (closing())
        return std::nullopt;
    // The buffer must also begin with a NUL, since the dialog takes its content as the name to
    // start with.
    std::wstring file(32768, L'\0'); // room for a long path
    // The dialog structure only points to the folder and the file buffer, so both must live until
    // the call returns.
    const std::wstring folder = currentFolder();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = boxOwner();
    dialog.lpstrFilter = AcceptedTypes;
    // Filters count from 1, so this is the first pair, the accepted types.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.c_str();
    // A typed name need not exist; the dialog may be resized; the current
    // folder stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    // False when the user cancels and when the dialog fails; the caller gets no name in either
    // case.
    if (!::GetOpenFileNameW(&dialog))
        return std::nullopt;
    // Cuts the buffer to the chosen name, which ends at the first NUL.
    file.resize(file.find(L'\0'));
    return platform::pathTextOf(narrow(file));
}

void Win32UiServices::processMessages()
{
    pumpWaitingMessages();
}

void Win32UiServices::beep()
{
    ::MessageBeep(0);
}

std::unique_ptr<ui::ProgressDialog> Win32UiServices::createProgressDialog(ui::ProgressDialog::CancelListener onCancel)
{
    auto dialog =
        std::make_unique<TProgressForm>(wide(title()), mainWindow_, std::move(onCancel), [this] { progressForm_ = nullptr; });
    progressForm_ = dialog.get();
    if (closing())
        dialog->CancelClick(); // the run ends at its first message
    return dialog;
}

std::unique_ptr<ui::TransferProgress> Win32UiServices::beginTransferProgress()
{
    auto box = std::make_unique<TransferProgressBox>(wide(title()), mainWindow_, [this] { transferBox_ = nullptr; });
    transferBox_ = box.get();
    // The box's constructor handles waiting messages, so the main window may be closed before
    // transferBox_ is set and closeDuringCommand would find no box to cancel. This check catches
    // that, as well as a close from before.
    if (closing())
        box->requestCancel();
    return box;
}

} // namespace qvn::win32

#pragma once

#include <functional>
#include <string>

#include "ui/ProgressDialog.h"
#include "win32/Layout.h"
#include "win32/Window.h"

namespace qvn::win32 {

// The archive component's progress dialog, built in code: the current file's
// name, a progress bar and a Cancel button (the default button, so Enter
// presses it) in a client area of 300 x 100, staying on top, centred on the
// main window or else on the work area. Only Cancel ends it: the close box
// and Escape do nothing.
class TProgressForm : public Window, public ui::ProgressDialog {
public:
    static constexpr int ClientWidth = 300;
    static constexpr int ClientHeight = 100;

    // CreateNew: built hidden; onCancel runs when Cancel is pressed, onGone
    // when the dialog goes.
    TProgressForm(const std::wstring& caption, HWND mainWindow, CancelListener onCancel,
                  std::function<void()> onGone);
    ~TProgressForm() override;

    void CancelClick();

    void show() override;
    void hide() override;
    void showFileName(const std::string& name) override;
    void setProgressMax(int maximum) override;
    void setProgressPosition(int position) override;

protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void placeOver(HWND mainWindow);

    FormFont font_{11};
    CancelListener onCancel_;
    std::function<void()> onGone_;
    HWND FileLabel = nullptr;
    HWND ProgressBar = nullptr;
    HWND CancelButton = nullptr;
};

// Moves a window into the middle of the desktop's work area (the screen
// without task bars), keeping its size.
void CenterOnWorkArea(HWND window);

} // namespace qvn::win32

#pragma once

#include <functional>
#include <string>

#include "ui/TransferProgress.h"
#include "win32/Layout.h"
#include "win32/Window.h"

namespace qvn::win32 {

// The transfer progress box: the phase, the file with its size and a
// percentage when the size is known, and a Cancel button, the only way to
// close it (Escape and Alt+F4 do nothing). It belongs to the main window, so
// it stays above it, and boxes shown meanwhile belong to it. Every update
// lets the windows repaint; the command gate keeps other commands from
// starting, while the main window can still be closed (the UI services then
// cancel the transfer).
class TransferProgressBox : public Window, public ui::TransferProgress {
public:
    TransferProgressBox(const std::wstring& title, HWND mainWindow, std::function<void()> onGone);
    ~TransferProgressBox() override;

    void update(const ui::TransferStatus& status) override;
    bool cancelRequested() const override { return cancelled_; }
    // What the Cancel button does.
    void requestCancel();

protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Widens the box when a text no longer fits.
    void fitText(HWND label, const std::wstring& text);

    FormFont font_{11};
    std::function<void()> onGone_;
    HWND phase_ = nullptr;
    HWND file_ = nullptr;
    HWND bar_ = nullptr;
    HWND cancel_ = nullptr;
    ui::TransferRate rate_;
    std::string lastFile_;
    bool cancelled_ = false;
};

} // namespace qvn::win32

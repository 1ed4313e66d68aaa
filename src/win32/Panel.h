#pragma once

#include "win32/Window.h"

namespace qvn::win32 {

// A raised panel with its caption in the middle, holding controls: their
// notifications (commands, owner drawing) go on to the panel's parent, and
// Tab moves into them as into the parent's own controls.
class Panel : public Window {
public:
    Panel(HWND parent, int id, const RECT& designed, const std::wstring& caption, HFONT font);

protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint();

    HFONT font_;
};

} // namespace qvn::win32

#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

class QWidget;

// The windows as the X server and the window manager have them, read and
// driven through the X connection of the test's own QApplication (on the
// private display of tests/support/with_openbox.py).
namespace qvn::test::x11 {

xcb_connection_t* connection();
xcb_window_t root();
xcb_atom_t atom(const char* name);

// A property of 32-bit items; empty when the window does not have it.
std::vector<std::uint32_t> property32(xcb_window_t window, const char* name, xcb_atom_t type);

// The top-level windows the window manager manages, bottom to top.
std::vector<xcb_window_t> stacking();

// A managed window with this title, of any program; nullopt when none.
std::optional<xcb_window_t> windowTitled(const std::string& title);

// The window's outer rectangle on the screen: its client area grown by the
// frame the window manager announces; nullopt until the window manager has
// framed it.
std::optional<QRect> outerRect(xcb_window_t window);

// Waits until the window manager has framed the window and the X server
// shows it where expected; gives what the X server shows in the end.
std::optional<QRect> settledOuterRect(const QWidget& window, const std::function<bool(const QRect&)>& expected);

// A click of the first mouse button at a point of a window's client area, as
// the user's (the XTEST extension).
void clickAt(xcb_window_t window, int x, int y);

// Asks the window manager to close the window, as its close box does.
void requestClose(xcb_window_t window);

} // namespace qvn::test::x11

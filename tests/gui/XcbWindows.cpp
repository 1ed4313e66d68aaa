/*
 * Reads window state from the X server and sends it input, over the connection Qt already holds.
 * The readers block for each reply and turn a failed request into an empty result, so a window
 * that vanishes midway raises no error. Window lists come from properties of the root window and
 * frame widths from one of the client, and settledOuterRect polls outerRect until the caller's
 * condition holds. The events that clickAt and requestClose send bring no reply to wait for, so
 * both end with a flush.
 */
#include "gui/XcbWindows.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xtest.h>

namespace qvn::test::x11 {

namespace {

// Every wait ends when its event is seen; the bound only keeps a broken run
// from hanging.
constexpr int waitBound = 60000;

// XCB allocates replies with malloc and leaves them to the caller, so they go to free, not delete.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char* name)
{
    const auto cookie = xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection(), cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> property32(xcb_window_t window, const char* name, xcb_atom_t type)
{
    // The length counts 32-bit units: at most 1024 items come back, and a longer list is cut.
    const auto cookie = xcb_get_property(connection(), 0, window, atom(name), type, 0, 1024);
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection(), cookie, nullptr), &std::free);
    // A property the window lacks still brings a reply, with format 0.
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> stacking()
{
    return property32(root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
}

std::optional<xcb_window_t> windowTitled(const std::string& title)
{
    for (const xcb_window_t window : property32(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
        // 256 units are 1024 bytes; a longer title arrives cut and does not equal the full one.
        const auto cookie = xcb_get_property(connection(), 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256);
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection(), cookie, nullptr), &std::free);
        if (!reply)
            continue;
        const std::string name(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        if (name == title)
            return window;
    }
    return std::nullopt;
}

std::optional<QRect> outerRect(xcb_window_t client)
{
    const std::vector<std::uint32_t> extents = property32(client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() != 4)
        return std::nullopt;
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), client), nullptr), &std::free);
    // Geometry is relative to the parent, which is the frame once the window manager has
    // reparented the client, so the client's corner is translated to root coordinates.
    Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection(), xcb_translate_coordinates(connection(), client, root(), 0, 0),
                                        nullptr),
        &std::free);
    if (!geometry || !origin)
        return std::nullopt;
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    // All-zero extents count as not framed yet, so a window left without a frame gives nullopt
    // too.
    if (left + right + top + bottom == 0)
        return std::nullopt;
    // A 400 x 300 client at (105, 130) with extents 5, 5, 30, 5 gives a 410 x 335 rectangle at
    // (100, 100).
    return QRect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                 geometry->height + top + bottom);
}

std::optional<QRect> settledOuterRect(const QWidget& window, const std::function<bool(const QRect&)>& expected)
{
    std::optional<QRect> outer;
    // On time-out the caller asserts on what was seen last.
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] {
            outer = outerRect(static_cast<xcb_window_t>(window.winId()));
            return outer && expected(*outer);
        },
        waitBound);
    return outer;
}

void clickAt(xcb_window_t window, int x, int y)
{
    Owned<xcb_translate_coordinates_reply_t> point(
        xcb_translate_coordinates_reply(
            connection(),
            xcb_translate_coordinates(connection(), window, root(), static_cast<std::int16_t>(x),
                                      static_cast<std::int16_t>(y)),
            nullptr),
        &std::free);
    if (!point)
        return;
    // The button events act where the pointer is, so the move comes first; its detail 0 makes the
    // coordinates absolute.
    xcb_test_fake_input(connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), point->dst_x, point->dst_y, 0);
    xcb_test_fake_input(connection(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection());
}

void requestClose(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // a request of the user's
    // The window manager selects these masks on the root, so the message goes there and its window
    // field names the client to close.
    xcb_send_event(connection(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection());
}

} // namespace qvn::test::x11

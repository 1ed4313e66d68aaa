// The windows' geometry as a real window manager (openbox on Xvfb, see
// tests/support/with_openbox.py) frames and stacks them, read back from the X
// server itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

#include "gui/QtUiServices.h"
#include "gui/TFUploadDownload.h"
#include "gui/TForm1.h"
#include "gui/TProgressForm.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

// Every wait ends when its event is seen; the bound only keeps a broken run
// from hanging.
constexpr int waitBound = 60000;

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
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection(), cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property of 32-bit items; empty when the window does not have it.
std::vector<std::uint32_t> property32(xcb_window_t window, const char* name, xcb_atom_t type)
{
    const auto cookie = xcb_get_property(connection(), 0, window, atom(name), type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection(), cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

// The window's outer rectangle on the screen as the X server has it: its
// client area grown by the frame the window manager announces; nullopt until
// the window manager has framed it.
std::optional<QRect> outerRect(const QWidget& window)
{
    const auto client = static_cast<xcb_window_t>(window.winId());
    const std::vector<std::uint32_t> extents = property32(client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() != 4)
        return std::nullopt;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), client), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(connection(), xcb_translate_coordinates(connection(), client, root(), 0, 0),
                                        nullptr),
        &std::free);
    if (!geometry || !origin)
        return std::nullopt;
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    if (left + right + top + bottom == 0)
        return std::nullopt;
    return QRect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                 geometry->height + top + bottom);
}

// Waits until the window manager has framed the window and the X server
// shows it where expected; gives what the X server shows in the end.
std::optional<QRect> settledOuterRect(const QWidget& window, const std::function<bool(const QRect&)>& expected)
{
    std::optional<QRect> outer;
    // On time-out the caller asserts on what was seen last.
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] {
            outer = outerRect(window);
            return outer && expected(*outer);
        },
        waitBound);
    return outer;
}

bool sameCentre(const QRect& inner, const QRect& outer)
{
    return std::abs(inner.center().x() - outer.center().x()) <= 1 &&
           std::abs(inner.center().y() - outer.center().y()) <= 1;
}

class UnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through tests/support/with_openbox.py";
        temp.mapDrive('C');
        const std::string d = temp.mapDrive('D');
        test::TempDrive::writeFile(d + "/_ForMe/morvale.txt", "");
        test::TempDrive::writeFile(d + "/zZipBackup/Merovan.zip", "x");
    }

    test::TempDrive temp;
    test::ScriptedUi ui{"qvnlink"};
    settings::Settings settings = settings::Settings::parse("", "/test/qvnlink.ini");
};

TEST_F(UnderWindowManager, MainWindowIs1004By815OuterCentredOnTheDesktop)
{
    TForm1 form(ui, settings);
    form.show();
    const QRect desktop = form.screen()->geometry();
    const QRect expected(desktop.left() + (desktop.width() - 1004) / 2, desktop.top() + (desktop.height() - 815) / 2,
                         1004, 815);
    const std::optional<QRect> outer = settledOuterRect(form, [&](const QRect& r) { return r == expected; });
    ASSERT_TRUE(outer) << "openbox never framed the window";
    EXPECT_EQ(*outer, expected);
    EXPECT_EQ(form.frameGeometry(), expected) << "what Qt believes";
}

TEST_F(UnderWindowManager, ProgressDialogIsCentredOnTheMainWindow)
{
    TForm1 form(ui, settings);
    form.show();
    const std::optional<QRect> main = settledOuterRect(form, [](const QRect& r) { return r.size() == QSize(1004, 815); });
    ASSERT_TRUE(main);

    QtUiServices qtUi("qvnlink");
    qtUi.setMainWindow(&form);
    const std::unique_ptr<ui::ProgressDialog> dialog = qtUi.createProgressDialog({});
    const TProgressForm& progress = dynamic_cast<QtProgressDialog&>(*dialog).form();
    dialog->show();
    const std::optional<QRect> outer =
        settledOuterRect(progress, [&](const QRect& r) { return sameCentre(r, *main); });
    ASSERT_TRUE(outer) << "openbox never framed the dialog";
    EXPECT_TRUE(sameCentre(*outer, *main)) << "dialog centre " << outer->center().x() << "," << outer->center().y()
                                           << ", main window centre " << main->center().x() << ","
                                           << main->center().y();
    EXPECT_EQ(progress.size(), QSize(300, 100)) << "the client area";
}

// After the main window comes to the front (as it does when a box of a
// command closes), the transfer form is still above it.
TEST_F(UnderWindowManager, TransferFormStaysAboveTheMainWindow)
{
    TForm1 form(ui, settings);
    form.show();
    ASSERT_TRUE(settledOuterRect(form, [](const QRect& r) { return r.size() == QSize(1004, 815); }));
    TFUploadDownload transferForm(ui, settings, &form);
    transferForm.show();
    const QRect designed(51, 136, 1024, 675);
    const std::optional<QRect> outer = settledOuterRect(transferForm, [&](const QRect& r) { return r == designed; });
    ASSERT_TRUE(outer);
    EXPECT_EQ(*outer, designed) << "the designed place and size are the outer ones";

    form.raise();
    form.activateWindow();
    const auto mainId = static_cast<std::uint32_t>(form.winId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::uint32_t> active = property32(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
            return !active.empty() && active.front() == mainId;
        },
        waitBound))
        << "openbox never activated the main window";

    const std::vector<std::uint32_t> stacking = property32(root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    const auto main = std::find(stacking.begin(), stacking.end(), mainId);
    const auto transfer = std::find(stacking.begin(), stacking.end(), static_cast<std::uint32_t>(transferForm.winId()));
    ASSERT_NE(main, stacking.end());
    ASSERT_NE(transfer, stacking.end());
    EXPECT_GT(transfer - stacking.begin(), main - stacking.begin()) << "the main window covers the transfer form";
}

} // namespace
} // namespace qvn::gui

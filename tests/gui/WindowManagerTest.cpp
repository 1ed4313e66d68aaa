// The windows' geometry as a real window manager (openbox on Xvfb, see
// tests/support/with_openbox.py) frames and stacks them, read back from the X
// server itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "gui/XcbWindows.h"

#include "gui/QtUiServices.h"
#include "gui/TFUploadDownload.h"
#include "gui/TForm1.h"
#include "gui/TProgressForm.h"
#include "gui/TransferProgressBox.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

using test::x11::property32;
using test::x11::root;
using test::x11::settledOuterRect;

// Every wait ends when its event is seen; the bound only keeps a broken run
// from hanging.
constexpr int waitBound = 60000;

// Returns a bool instead of failing by itself, so that it can serve as a waiting condition as well
// as in a final check. The tolerance of 1 covers the half pixel lost when an odd difference is
// halved.
bool sameCentre(const QRect& inner, const QRect& outer)
{
    return std::abs(inner.center().x() - outer.center().x()) <= 1 &&
           std::abs(inner.center().y() - outer.center().y()) <= 1;
}

// Prepares the drive so that the main window starts with its panel and without an error message.
// The windows themselves are made in the tests, since the order in which they are created and
// framed is part of what is tested.
class UnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On another platform there is no X server to read from. A fatal failure in SetUp makes
        // GoogleTest skip the test body, so none of the X calls are reached.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through tests/support/with_openbox.py";
        temp.mapDrive('C');
        const std::string d = temp.mapDrive('D');
        test::TempDrive::writeFile(d + "/_ForMe/morvale.txt", "");
        // With the marker but without this folder, the form would report that it cannot change to
        // it.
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
    // This is the whole screen, not the work area. On one of 1280 x 1024 at 0, 0 the window would
    // stand at (1280 - 1004) / 2 = 138 and (1024 - 815) / 2 = 104, rounded down.
    const QRect desktop = form.screen()->geometry();
    const QRect expected(desktop.left() + (desktop.width() - 1004) / 2, desktop.top() + (desktop.height() - 815) / 2,
                         1004, 815);
    const std::optional<QRect> outer = settledOuterRect(form, [&](const QRect& r) { return r == expected; });
    ASSERT_TRUE(outer) << "openbox never framed the window";
    EXPECT_EQ(*outer, expected);
    // The first check reads the X server's rectangle, this one Qt's own record. Both must agree,
    // because code that centres on frameGeometry relies on the latter.
    EXPECT_EQ(form.frameGeometry(), expected) << "what Qt believes";
}

TEST_F(UnderWindowManager, ProgressDialogIsCentredOnTheMainWindow)
{
    TForm1 form(ui, settings);
    form.show();
    // The main window's rectangle is the reference for the dialog, so it is taken only once the
    // outer size is final.
    const std::optional<QRect> main = settledOuterRect(form, [](const QRect& r) { return r.size() == QSize(1004, 815); });
    ASSERT_TRUE(main);

    QtUiServices qtUi("qvnlink");
    // Must come before the dialog is created: the main window set here is the one the dialog is
    // centred on.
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
    // size leaves out the frame, so it stays 300 x 100 while the outer rectangle used for the
    // centring is larger.
    EXPECT_EQ(progress.size(), QSize(300, 100)) << "the client area";
}

// After the main window comes to the front (as it does when a box of a
// command closes), the transfer form is still above it.
TEST_F(UnderWindowManager, TransferFormStaysAboveTheMainWindow)
{
    TForm1 form(ui, settings);
    form.show();
    // The main window is framed before the transfer form appears, so that both are settled when
    // the stacking is compared.
    ASSERT_TRUE(settledOuterRect(form, [](const QRect& r) { return r.size() == QSize(1004, 815); }));
    TFUploadDownload transferForm(ui, settings, &form);
    transferForm.show();
    const QRect designed(51, 136, 1024, 675);
    const std::optional<QRect> outer = settledOuterRect(transferForm, [&](const QRect& r) { return r == designed; });
    ASSERT_TRUE(outer);
    EXPECT_EQ(*outer, designed) << "the designed place and size are the outer ones";

    // Asks for the main window to be put in front, the very situation in which an unrelated window
    // would end up behind it.
    form.raise();
    form.activateWindow();
    // winId is the X window's number, cut to the 32 bits in which the server's properties list
    // windows.
    const auto mainId = static_cast<std::uint32_t>(form.winId());
    // Raising and activating are only requests to the window manager. Reading the stacking order
    // before they are carried out would show the old order and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The property can be empty, so that is checked before its first entry is read.
            const std::vector<std::uint32_t> active = property32(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
            return !active.empty() && active.front() == mainId;
        },
        waitBound))
        << "openbox never activated the main window";

    const std::vector<std::uint32_t> stacking = test::x11::stacking();
    const auto main = std::find(stacking.begin(), stacking.end(), mainId);
    const auto transfer = std::find(stacking.begin(), stacking.end(), static_cast<std::uint32_t>(transferForm.winId()));
    // Both windows must be in the list. For a missing transfer form, find gives the end, which
    // lies beyond every index and would pass the comparison below.
    ASSERT_NE(main, stacking.end());
    ASSERT_NE(transfer, stacking.end());
    // A later place in the list means higher on the screen: with the main window at index 2, the
    // transfer form must be at 3 or more.
    EXPECT_GT(transfer - stacking.begin(), main - stacking.begin()) << "the main window covers the transfer form";
}

// The transfer progress box belongs to the main window: a click that brings
// the main window to the front leaves the box above it, where its Cancel can
// be seen.
TEST_F(UnderWindowManager, TransferProgressBoxStaysAboveTheMainWindow)
{
    TForm1 form(ui, settings);
    form.show();
    ASSERT_TRUE(settledOuterRect(form, [](const QRect& r) { return r.size() == QSize(1004, 815); }));
    QtUiServices qtUi("qvnlink");
    qtUi.setMainWindow(&form);
    // The object returned is the box itself, so it has to be kept alive until the last check.
    const std::unique_ptr<ui::TransferProgress> progress = qtUi.beginTransferProgress();
    const auto& box = dynamic_cast<const TransferProgressBox&>(*progress);
    // Any rectangle will do: this test is about the stacking and not about the box's place or
    // size.
    ASSERT_TRUE(settledOuterRect(box, [](const QRect&) { return true; })) << "openbox never framed the box";

    form.raise();
    form.activateWindow();
    const auto mainId = static_cast<std::uint32_t>(form.winId());
    const auto boxId = static_cast<std::uint32_t>(box.winId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::uint32_t> active = property32(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
            // Either window may end up active, because the main window is disabled while the box
            // is up and the activation can pass to the box.
            return !active.empty() && (active.front() == mainId || active.front() == boxId);
        },
        waitBound))
        << "openbox never activated the main window or its box";
    const std::vector<std::uint32_t> stacking = test::x11::stacking();
    const auto main = std::find(stacking.begin(), stacking.end(), mainId);
    const auto above = std::find(stacking.begin(), stacking.end(), boxId);
    ASSERT_NE(main, stacking.end());
    // As in the test above, a box missing from the list would otherwise count as the topmost
    // window.
    ASSERT_NE(above, stacking.end());
    EXPECT_GT(above - stacking.begin(), main - stacking.begin()) << "the main window covers the transfer box";
}

} // namespace
} // namespace qvn::gui

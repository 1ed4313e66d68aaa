/*
 * Checks the progress dialog on its own and through the ui services that hand it to the rest of
 * the program. The first tests fix its layout and its centring, both on a main window and on the
 * work area when there is none. The others tell cancelling from hiding by means of the callback:
 * pressing Cancel, by mouse or Enter, runs it and hides the dialog, the close box hides without
 * running it, and Escape does neither.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "gui/QtUiServices.h"
#include "gui/TProgressForm.h"

namespace qvn::gui {
namespace {

// The centres of two rectangles agree within the pixel the integer division
// may lose.
void expectSameCentre(const QRect& inner, const QRect& outer)
{
    // For example, 300 centred in 801 starts at (801 - 300) / 2 = 250 and ends at 549. Its centre
    // is then 399, while that of the outer rectangle is 400.
    EXPECT_LE(std::abs(inner.center().x() - outer.center().x()), 1) << "x";
    EXPECT_LE(std::abs(inner.center().y() - outer.center().y()), 1) << "y";
}

TEST(TProgressForm, BuiltInCode)
{
    TProgressForm form("qvnlink", nullptr, {});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "qvnlink");
    EXPECT_EQ(form.size(), QSize(300, 100));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(form.FileLabel->text(), "wait ...");
    EXPECT_EQ(form.FileLabel->geometry().topLeft(), QPoint(10, 15));
    EXPECT_EQ(form.FileLabel->width(), 280);
    EXPECT_EQ(form.ProgressBar->geometry().topLeft(), QPoint(10, 35));
    EXPECT_EQ(form.ProgressBar->width(), 280);
    EXPECT_EQ(form.CancelButton->text(), "&Cancel");
    EXPECT_EQ(form.CancelButton->geometry().topLeft(), QPoint(112, 60));
    // Being the default button is what lets Enter reach Cancel when the key goes to the dialog
    // itself.
    EXPECT_TRUE(form.CancelButton->isDefault());
}

// Centred by the outer rectangles, frames included, also once the dialog's
// frame is known (after its first showing).
TEST(TProgressForm, CentredOnTheMainWindow)
{
    QWidget main;
    main.setGeometry(137, 91, 801, 603);
    main.show();
    // The dialog is centred as soon as it is built, so the main window must already have its
    // frame; otherwise the two outer rectangles would not match.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TProgressForm form("qvnlink", &main, {});
    expectSameCentre(form.frameGeometry(), main.frameGeometry());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    expectSameCentre(form.frameGeometry(), main.frameGeometry());
    // Centring again with the frame known may move the dialog but must not resize it.
    EXPECT_EQ(form.size(), QSize(300, 100));
}

TEST(TProgressForm, CentredOnTheWorkAreaWithoutMainWindow)
{
    TProgressForm form("qvnlink", nullptr, {});
    // The available geometry leaves out areas such as task bars, so its centre can differ from
    // that of the whole screen.
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    expectSameCentre(form.frameGeometry(), workArea);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    expectSameCentre(form.frameGeometry(), workArea);
}

TEST(TProgressForm, EnterPressesCancel)
{
    int cancels = 0;
    TProgressForm form("qvnlink", nullptr, [&] { ++cancels; });
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(form.isVisible());
}

// Regression: the close box did nothing. It hides the dialog and cancels
// nothing; Escape does nothing.
TEST(TProgressForm, CloseBoxOnlyHidesTheDialog)
{
    int cancels = 0;
    TProgressForm form("qvnlink", nullptr, [&] { ++cancels; });
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // close returns true only if the dialog accepted the close event.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(cancels, 0);
    form.show();
    EXPECT_TRUE(form.isVisible()) << "the run's callback shows it again after a question";
}

TEST(TProgressForm, ThroughTheUiServices)
{
    QtUiServices ui("qvnlink");
    bool cancelled = false;
    auto dialog = ui.createProgressDialog([&] { cancelled = true; });
    // Casting to a reference throws if the services hand out some other kind of dialog, so the
    // test fails at once instead of using a null pointer.
    auto& form = dynamic_cast<QtProgressDialog&>(*dialog).form();
    EXPECT_FALSE(form.isVisible());
    dialog->show();
    EXPECT_TRUE(form.isVisible());
    // The maximum has to come first: QProgressBar ignores a value outside its range, and 32767
    // lies beyond the default maximum of 100.
    dialog->setProgressMax(65535);
    dialog->setProgressPosition(32767);
    EXPECT_EQ(form.ProgressBar->maximum(), 65535);
    EXPECT_EQ(form.ProgressBar->value(), 32767);
    // 300 letters need far more than 280 pixels. The label keeps the whole text but must not grow
    // with it.
    dialog->showFileName(std::string(300, 'n'));
    EXPECT_EQ(form.FileLabel->text().size(), 300);
    EXPECT_EQ(form.FileLabel->geometry(), QRect(10, 15, 280, form.FileLabel->height())) << "a long name is cut off";
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(form.isVisible());
    // Cancel has already hidden the dialog; hiding it once more has to be allowed.
    dialog->hide();
}

} // namespace
} // namespace qvn::gui

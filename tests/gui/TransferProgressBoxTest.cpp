// The transfer progress box: its texts, its Cancel as the only way out, the
// other windows held still while it is up, and the main window's close as a
// cancel that ends the program.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "gui/QtUiServices.h"
#include "gui/TransferProgressBox.h"

namespace qvn::gui {
namespace {

TEST(TransferProgressBox, ShowsPhaseFileSizeAndPercentage)
{
    TransferProgressBox box(QStringLiteral("qvnlink"), nullptr);
    box.update({"Connecting to ftp.example:21", {}, 0, std::nullopt});
    EXPECT_EQ(box.phaseText(), "Connecting to ftp.example:21");
    EXPECT_EQ(box.fileText(), "");
    box.update({"file 3 of 12", "report.pdf", 3 << 20, std::int64_t{12} << 20});
    EXPECT_EQ(box.phaseText(), "file 3 of 12");
    EXPECT_TRUE(box.fileText().startsWith("report.pdf  3.0 MiB of 12.0 MiB (25%)")) << box.fileText().toStdString();
    EXPECT_GE(box.width(), box.sizeHint().width());
}

TEST(TransferProgressBox, OnlyCancelEndsIt)
{
    QWidget main;
    main.show();
    {
        TransferProgressBox box(QStringLiteral("qvnlink"), &main);
        EXPECT_EQ(box.parentWidget(), &main) << "the box belongs to the main window";
        EXPECT_FALSE(main.isEnabled()) << "no second command inside the first";
        QTest::keyClick(&box, Qt::Key_Escape);
        box.close();
        EXPECT_TRUE(box.isVisible());
        EXPECT_FALSE(box.cancelRequested());
        QTest::mouseClick(box.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(box.cancelRequested());
    }
    EXPECT_TRUE(main.isEnabled());
}

TEST(TransferProgressBox, ClosingTheMainWindowCancelsAndEndsTheProgram)
{
    QWidget main;
    QtUiServices ui("qvnlink");
    ui.setMainWindow(&main);
    main.show();
    const auto progress = ui.beginTransferProgress();
    EXPECT_FALSE(progress->cancelRequested());
    main.close();
    EXPECT_TRUE(progress->cancelRequested());
    EXPECT_TRUE(ui.closing());
    // The program is ending: the cancelled command's last box is not shown.
    EXPECT_EQ(ui.messageBox({"eroare - ", {}, ui::Buttons::Ok, ui::Icon::None, ui::Answer::Ok}), ui::Answer::Ok);
}

} // namespace
} // namespace qvn::gui

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "gui/QtUiServices.h"
#include "gui/TProgressForm.h"
#include "support/TempDrive.h"
#include "zip/TZip.h"

// An add through the real engine with the Qt progress dialog, cancelled by a
// click on its button that the callback's message pumping delivers.
namespace qvn::gui {
namespace {

TProgressForm* progressForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TProgressForm*>(widget); form != nullptr && form->isVisible())
            return form;
    return nullptr;
}

// Five small files in C:\src.
std::string writeSources(test::TempDrive& drive)
{
    const std::string c = drive.mapDrive('C');
    for (int i = 0; i < 5; ++i)
        test::TempDrive::writeFile(c + "/src/f" + std::to_string(i) + ".txt", std::string(1000, 'x'));
    return c;
}

TEST(TZipUnderQt, CancelButtonStopsTheRun)
{
    test::TempDrive drive;
    const std::string c = writeSources(drive);
    // An archive that is there before the add (one the add creates and
    // leaves empty is removed).
    test::TempDrive::writeFile(c + "/a.zip", std::string("PK\5\6", 4) + std::string(18, '\0'));
    QtUiServices ui("qvnlink");
    zip::TZip zip(ui);
    zip.OpenZipFile("C:\\a.zip");
    const std::string before = test::TempDrive::readFile(c + "/a.zip");

    QString shownName;
    zip.OnZEDBeginFileEvent = [&](zip::TZip&, const std::string&, std::int32_t, std::int32_t, std::int32_t) {
        TProgressForm* form = progressForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "qvnlink");
        shownName = form->FileLabel->text();
        QMetaObject::invokeMethod(form->CancelButton, &QPushButton::click, Qt::QueuedConnection);
    };
    zip.AddBaseDir = "C:\\src";
    zip.FileSpecs = {"*.*"};
    zip.Add();
    EXPECT_TRUE(zip.CancelRequested());
    EXPECT_EQ(shownName, "wait ...") << "the name follows once the event has run";
    EXPECT_EQ(test::TempDrive::readFile(c + "/a.zip"), before);
    EXPECT_EQ(zip.ProgressForm(), nullptr);
    EXPECT_EQ(progressForm(), nullptr);
}

// Regression: the close box did nothing. It hides the dialog and the run
// goes on to its end.
TEST(TZipUnderQt, CloseBoxHidesTheDialogAndTheRunGoesOn)
{
    test::TempDrive drive;
    writeSources(drive);
    QtUiServices ui("qvnlink");
    zip::TZip zip(ui);
    zip.OpenZipFile("C:\\a.zip");
    bool closed = false;
    zip.OnZEDBeginFileEvent = [&](zip::TZip&, const std::string&, std::int32_t, std::int32_t, std::int32_t) {
        if (TProgressForm* form = progressForm(); form != nullptr && !closed) {
            QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
            closed = true;
        }
    };
    zip.AddBaseDir = "C:\\src";
    zip.FileSpecs = {"*.*"};
    EXPECT_EQ(zip.Add(), 5);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(zip.CancelRequested());
    EXPECT_EQ(zip.FileInfos.size(), 5U);
    EXPECT_EQ(progressForm(), nullptr);
}

} // namespace
} // namespace qvn::gui

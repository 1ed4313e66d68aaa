// Whatever a command shows or pumps, no other command starts inside it: the
// command buttons of the main window and of the transfer form are disabled
// while it runs, a click that arrives anyway is ignored, and all of them work
// again afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "gui/CommandGate.h"
#include "gui/TFUploadDownload.h"
#include "gui/TForm1.h"
#include "support/OperatorSettings.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

namespace fs = std::filesystem;

class OneCommandAtATime : public ::testing::Test {
protected:
    OneCommandAtATime()
    {
        c = temp.mapDrive('C');
        d = temp.mapDrive('D');
        test::TempDrive::writeFile(d + "/_ForMe/morvale.txt", "");
        fs::create_directories(d + "/zZipBackup");
        test::TempDrive::writeFile(d + "/Merovan/plan.txt", "plan");
        test::TempDrive::writeFile(d + "/ProjQLM/tzip/test2021/viza/viza.txt", "viza");
        test::TempDrive::writeFile(c + "/w9/kept.txt", "kept");
        form = std::make_unique<TForm1>(ui, settings);
        form->show();
        transferForm = std::make_unique<TFUploadDownload>(ui, settings, form.get());
        transferForm->show();
        for (int row = 1; row < form->CheckListBox1->count(); ++row)
            form->CheckListBox1->item(row)->setCheckState(Qt::Unchecked);
    }

    // Every command button of both forms.
    std::vector<QPushButton*> commandButtons() const
    {
        return {form->Button1, form->Button2, form->Button3, form->Button4, form->Button5, form->Button6,
                form->Button7, transferForm->Button1, transferForm->Button2, transferForm->Button3,
                transferForm->Button4, transferForm->Button5};
    }

    // What a user might click while a command runs: every command button, by
    // mouse and as a click already queued before the buttons were disabled.
    void clickEveryCommand()
    {
        for (QPushButton* button : commandButtons()) {
            QTest::mouseClick(button, Qt::LeftButton);
            emit button->clicked(false);
        }
    }

    // Nothing any other command would have done has happened.
    void expectNoOtherCommandRan()
    {
        EXPECT_EQ(ui.beeps(), 0) << "Button7";
        EXPECT_FALSE(fs::exists(d + "/ProjQLM/tzip/test2021/7.zip")) << "Button4 or Button6";
        EXPECT_TRUE(fs::exists(c + "/w9/kept.txt")) << "the transfer form's purge";
        EXPECT_TRUE(ui.inputs().empty()) << "a challenge";
    }

    test::TempDrive temp;
    std::string c, d;
    test::ScriptedUi ui{"qvnlink"};
    settings::Settings settings = test::operatorSettings(21, std::string("unused"));
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TFUploadDownload> transferForm;
};

TEST_F(OneCommandAtATime, NothingElseStartsWhileABackupPumpsMessages)
{
    int pumpsSeen = 0;
    ui.onProcessMessages = [&] {
        ++pumpsSeen;
        for (QPushButton* button : commandButtons())
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(form->CheckBox1->isEnabled()) << "stop must stay usable";
        EXPECT_TRUE(transferForm->Button6->isEnabled()) << "Abort only sets a flag";
        clickEveryCommand();
    };
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ui.onProcessMessages = nullptr;

    ASSERT_GT(pumpsSeen, 0);
    EXPECT_EQ(form->Memo2->toPlainText().toStdString(), "Memo2\nD:\\Merovan") << "one run, once";
    expectNoOtherCommandRan();
    for (QPushButton* button : commandButtons())
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    EXPECT_FALSE(CommandGate::instance().busy());
}

TEST_F(OneCommandAtATime, NothingElseStartsWhileACommandShowsABox)
{
    // The send command's challenge box is open; the user clicks around, then
    // cancels it (a wrong answer: the command ends with its message).
    ui.expectInput(std::optional<std::string>{}).whileShown([&] { clickEveryCommand(); });
    ui.expectMessage("eroare - nu s-a trimis");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(ui.inputs().size(), 1U);
    EXPECT_EQ(form->Memo2->toPlainText(), "Memo2");
    EXPECT_EQ(ui.beeps(), 0);
    EXPECT_TRUE(fs::exists(c + "/w9/kept.txt"));
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(OneCommandAtATime, CommandsWorkAgainAfterwardsAndTheFocusComesBack)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Button3->setFocus();
    QTest::keyClick(form->Button3, Qt::Key_Space);
    EXPECT_EQ(form->Memo2->toPlainText().toStdString(), "Memo2\nD:\\Merovan");
    EXPECT_EQ(QApplication::focusWidget(), form->Button3);

    QTest::mouseClick(form->Button7, Qt::LeftButton);
    EXPECT_EQ(ui.beeps(), 1);
    QTest::mouseClick(transferForm->Button3, Qt::LeftButton);
    EXPECT_FALSE(fs::exists(c + "/w9/kept.txt"));
}

TEST_F(OneCommandAtATime, AFailedCommandReleasesTheGate)
{
    form->Edit1->clear();
    ui.expectInput(test::rightAnswer).expectMessage("nume_client null");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(ui.scriptDone());
    EXPECT_FALSE(CommandGate::instance().busy());
    EXPECT_TRUE(form->Button1->isEnabled());
}

} // namespace
} // namespace qvn::gui

/*
 * Runs the main window against temporary C: and D: drives and a scripted ui that stands in for
 * message boxes, questions and file choices. What lies on D: when the window is built decides what
 * it shows: the marker file brings up the panel, and the backup folder fills its lists. The tests
 * therefore write their files, and announce any start-up message, before they create the form.
 * Some then check layout, focus and the log, while the last ones click the command buttons and
 * look at the resulting archive, the local files and the folders of a real FTP server.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "gui/TFUploadDownload.h"
#include "gui/TForm1.h"
#include "platform/FileSystem.h"
#include "support/FtpServerProcess.h"
#include "support/OperatorSettings.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

// The form is not a member, because each test first arranges the drive and, where needed, the
// settings that the form is built from. The drive is declared first and so outlives the ui and the
// settings.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.mapDrive('C');
        d = temp.mapDrive('D');
    }

    // The marker counts by its presence alone; the file is empty.
    void withMarker() { test::TempDrive::writeFile(d + "/_ForMe/morvale.txt", ""); }
    // The archives hold a single letter and are no real zip files, which is enough for a list that
    // shows only their names.
    void withBackups()
    {
        test::TempDrive::writeFile(d + "/zZipBackup/Merovan.zip", "x");
        test::TempDrive::writeFile(d + "/zZipBackup/Projects.zip", "x");
    }

    test::TempDrive temp;
    std::string d;
    test::ScriptedUi ui{"qvnlink"};
    settings::Settings settings = settings::Settings::parse("", "/test/qvnlink.ini");
};

// Keeps the order of the rows, so callers that don't care about the order must sort the result
// themselves.
QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

TEST_F(MainWindow, WithoutMarkerThePanelIsHidden)
{
    // With the backup folder in place, the absent marker is the only reason left for the panel to
    // be hidden.
    withBackups();
    TForm1 form(ui, settings);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Form1");
    for (QWidget* visible : std::initializer_list<QWidget*>{form.Button1, form.Button5, form.Edit1, form.Label1,
                                                           form.Button4, form.Button6, form.Button7})
        EXPECT_TRUE(visible->isVisible()) << visible->metaObject()->className();
    // isVisible is false for a child of a hidden parent too, so Button3 counts as hidden along
    // with Panel1. Button2 is hidden with the marker as well, as the next test shows.
    for (QWidget* hidden : std::initializer_list<QWidget*>{form.Button2, form.Panel1, form.Button3, form.CheckBox1,
                                                          form.CheckListBox1, form.FileListBox1, form.Memo2})
        EXPECT_FALSE(hidden->isVisible());
}

TEST_F(MainWindow, WithMarkerThePanelShowsTheFolderList)
{
    withMarker();
    withBackups();
    // The current folder belongs to the whole process. If the form stayed in the backup folder
    // after filling its list, later relative paths, in this test or another, would resolve there.
    const std::filesystem::path started = std::filesystem::current_path();
    TForm1 form(ui, settings);
    form.show();
    EXPECT_EQ(std::filesystem::current_path(), started) << "the file list leaves its folder again";
    EXPECT_TRUE(form.Panel1->isVisible());
    EXPECT_TRUE(form.Memo2->isVisible());
    EXPECT_FALSE(form.Button2->isVisible());

    const QStringList folders = itemsOf(form.CheckListBox1);
    ASSERT_EQ(folders.size(), 11);
    EXPECT_EQ(folders.front(), "D:\\Merovan");
    EXPECT_EQ(folders.back(), "D:\\Merovan_Tools\\Basic Server");
    for (int row = 0; row < form.CheckListBox1->count(); ++row)
        EXPECT_EQ(form.CheckListBox1->item(row)->checkState(), Qt::Checked);
    // All folders start ticked, but only the first row is the current one.
    EXPECT_EQ(form.CheckListBox1->currentRow(), 0);

    QStringList files = itemsOf(form.FileListBox1);
    // The comparison depends on order, and no order of the files is promised here, so the names
    // are sorted first.
    files.sort();
    EXPECT_EQ(files, QStringList({"Merovan.zip", "Projects.zip"}));
    // The log starts with its own name as text. Lines written later follow it, which is why the
    // backup test expects "Memo2" as the first line.
    EXPECT_EQ(form.Memo2->toPlainText(), "Memo2");
    EXPECT_EQ(form.Edit1->text(), "Diverse.txt");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MainWindow, MissingBackupFolderShowsOneErrorAndAnEmptyList)
{
    withMarker();
    // Announced before the form is built, because the folder is already looked up while the window
    // starts.
    ui.expectMessage("Cannot change directory to \"D:\\zZipBackup\\\". No such file or directory");
    TForm1 form(ui, settings);
    form.show();
    // The folder list stays empty too, not just the file list, yet the window comes up and its
    // send button works on.
    EXPECT_EQ(form.CheckListBox1->count(), 0);
    EXPECT_EQ(form.FileListBox1->count(), 0);
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(MainWindow, ControlsStandWhereTheFormPutsThem)
{
    withBackups();
    TForm1 form(ui, settings);
    // Positions are relative to the parent widget. Button3 lies in Panel1, so its 192, 8 is 32 +
    // 192 = 224 and 272 + 8 = 280 on the form.
    const struct {
        QWidget* control;
        QRect geometry;
        QString caption;
    } controls[] = {
        {form.Edit1, {40, 56, 121, 21}, "Diverse.txt"},
        {form.Button1, {40, 80, 545, 81}, "Alegeti fisier de trimis la quorvin  GBK,DOC,ZIP,PDF,RAR"},
        {form.Button2, {472, 8, 193, 41}, "DoZipFolders OLD"},
        {form.Panel1, {32, 272, 833, 465}, {}},
        {form.Button3, {192, 8, 593, 57}, "DoZipFolders  in D:\\zZipBackup"},
        {form.CheckBox1, {16, 16, 97, 17}, "stop"},
        {form.CheckListBox1, {8, 80, 329, 353}, {}},
        {form.FileListBox1, {360, 80, 257, 353}, {}},
        {form.Memo2, {632, 80, 185, 353}, {}},
        {form.Button5, {40, 192, 545, 81}, "Download "},
        {form.Button4, {688, 96, 75, 25}, "Button4"},
        {form.Button6, {688, 136, 75, 25}, "Button6"},
        {form.Button7, {688, 176, 75, 25}, "Button7"},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->metaObject()->className();
        // The cast matches the push buttons and also the check box, which is a QAbstractButton;
        // for the other controls it gives null.
        if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    EXPECT_EQ(form.Label1->pos(), QPoint(136, 24));
    EXPECT_EQ(form.Label1->text(), "Nume client");
    // The label's width depends on the font, so the test asks for enough room for the text instead
    // of a fixed number.
    EXPECT_GE(form.Label1->width(), form.Label1->sizeHint().width()) << "the label's text is cut";
    EXPECT_EQ(form.Button3->parentWidget(), form.Panel1);
    EXPECT_EQ(form.Button4->parentWidget(), &form);
    // Sizes are checked in pixels, which do not change with the screen's resolution as point sizes
    // would.
    EXPECT_EQ(form.Button1->font().pixelSize(), 19);
    EXPECT_EQ(form.Button5->font().pixelSize(), 16);
    EXPECT_TRUE(form.Button5->font().bold());
    EXPECT_EQ(form.Edit1->font().pixelSize(), 11);
}

TEST_F(MainWindow, TabOrderFollowsTheForm)
{
    withMarker();
    withBackups();
    TForm1 form(ui, settings);
    // The order is read from the focus chain and not by pressing Tab, so Button2 has its place in
    // it although it is hidden.
    const QWidget* expected[] = {form.Button1, form.Button2, form.Edit1, form.Button3, form.CheckBox1,
                                 form.CheckListBox1, form.FileListBox1, form.Memo2, form.Button5,
                                 form.Button4, form.Button6, form.Button7};
    // The next control that Tab can reach, whatever else the focus chain holds.
    const auto nextTabStop = [](const QWidget* widget) {
        QWidget* next = widget->nextInFocusChain();
        // The chain also holds widgets that Tab passes over, such as labels. It is a ring, so the
        // loop ends as long as one widget in it accepts Tab.
        while ((next->focusPolicy() & Qt::TabFocus) == 0)
            next = next->nextInFocusChain();
        return next;
    };
    // Twelve controls make eleven pairs; the bound i + 1 keeps expected[i + 1] inside the array.
    // The step from the last control back to the first is not compared.
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i)
        EXPECT_EQ(nextTabStop(expected[i]), expected[i + 1]) << i;
}

// Tab in the log goes on to the next control instead of typing a tab.
TEST_F(MainWindow, TabLeavesTheLog)
{
    withMarker();
    withBackups();
    TForm1 form(ui, settings);
    form.show();
    form.activateWindow();
    // Only an active window has a focus widget. Without this wait focusWidget could still be null
    // when it is compared.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo2->setFocus();
    QTest::keyClick(form.Memo2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Button5);
    EXPECT_EQ(form.Memo2->toPlainText(), "Memo2");
}

TEST_F(MainWindow, LogShowsItsNewestLine)
{
    withMarker();
    withBackups();
    TForm1 form(ui, settings);
    form.show();
    QScrollBar* scroll = form.Memo2->verticalScrollBar();
    for (int line = 0; line < 60; ++line)
        form.appendMemoLine("D:\\Folder" + std::to_string(line));
    // The log must really overflow. With a maximum of 0 the next check would hold for a log that
    // never scrolls.
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    // Also when the user has scrolled up to read.
    scroll->setValue(0);
    form.appendMemoLine("D:\\Last");
    EXPECT_EQ(scroll->value(), scroll->maximum());
}

// 1004 x 815 is the outer size, frame included (the place on the desktop is
// tested under a window manager, on a screen larger than the window).
TEST_F(MainWindow, OuterSizeIncludesTheFrame)
{
    withBackups();
    TForm1 form(ui, settings);
    form.show();
    // The size of the frame is known for certain only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.frameGeometry().size(), QSize(1004, 815));
    // Shows that the frame takes some of the 815. On a platform without frames, inner and outer
    // size would be equal and the check above could not tell them apart.
    EXPECT_LT(form.size().height(), 815) << "the offscreen platform has a frame too";
}

TEST_F(MainWindow, Button7Beeps)
{
    withBackups();
    TForm1 form(ui, settings);
    form.show();
    QTest::mouseClick(form.Button7, Qt::LeftButton);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.messages().empty());
}

// As on Windows: Enter presses the button that has the focus, as Space does.
TEST_F(MainWindow, EnterPressesTheFocusedButton)
{
    withBackups();
    TForm1 form(ui, settings);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Button7->setFocus();
    // Key_Return is the main Enter key and Key_Enter the one on the number pad; both must press
    // the button, hence one beep and then two.
    QTest::keyClick(form.Button7, Qt::Key_Return);
    EXPECT_EQ(ui.beeps(), 1);
    QTest::keyClick(form.Button7, Qt::Key_Enter);
    EXPECT_EQ(ui.beeps(), 2);
    form.Edit1->setFocus();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(ui.beeps(), 2) << "Enter in the name field presses nothing";
}

TEST_F(MainWindow, BackupButtonArchivesTheTickedFoldersIntoTheBackupFolder)
{
    withMarker();
    withBackups();
    test::TempDrive::writeFile(d + "/ProjQXT_R/plan.txt", "plan");
    TForm1 form(ui, settings);
    form.show();
    // Leaves two folders ticked: row 3, which was created above, and row 4, which does not exist.
    // The unticked rows must not turn up in the log.
    for (int row = 0; row < form.CheckListBox1->count(); ++row)
        form.CheckListBox1->item(row)->setCheckState(row == 3 || row == 4 ? Qt::Checked : Qt::Unchecked);
    // Moves the current row away from 0, so that the check for row 0 below proves that the command
    // put it back.
    form.CheckListBox1->setCurrentRow(5);
    // Sets a known current folder, so the check after the click can tell whether the command
    // returned to it.
    ASSERT_TRUE(platform::setCurrentDir("D:\\zZipBackup"));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(platform::getCurrentDir(), "D:\\zZipBackup") << "the command left the window in an archived folder";
    // A missing folder is noted in the log and does not stop the run or bring up a message.
    EXPECT_EQ(form.Memo2->toPlainText().toStdString(), "Memo2\nD:\\ProjQXT_R\nD:\\ProjQXT_RW9 -- the folder does not exist");
    EXPECT_EQ(form.CheckListBox1->currentRow(), 0);
    EXPECT_TRUE(std::filesystem::exists(d + "/zZipBackup/ProjQXT_R.zip"));
}

// The operator's buttons run their commands through the window: the transfer
// form it owns for the run talks to a real FTP server.
TEST_F(MainWindow, SendAndFetchButtonsRunTheirCommands)
{
    withBackups();
    const std::string ftpRoot = temp.root() + "/ftp";
    std::filesystem::create_directories(ftpRoot + "/qvn/for_download");
    test::FtpServerProcess::Options options;
    options.root = ftpRoot;
    test::FtpServerProcess server(options);
    // The port and password come from the server just started, so the settings are replaced here,
    // before the form is built from them.
    settings = test::operatorSettings(server.port(), options.password);
    test::TempDrive::writeFile(temp.host("C:\\data\\report.pdf"), "report");
    test::TempDrive::writeFile(ftpRoot + "/qvn/for_download/reply.doc", "reply");
    std::filesystem::create_directories(temp.host("C:\\qvn"));

    TForm1 form(ui, settings);
    form.show();
    form.Edit1->setText("ACME");
    // The steps are scripted in the order the command asks for them: the question, the file
    // choice, then the closing message.
    ui.expectInput(test::rightAnswer).expectOpenFile("C:\\data\\report.pdf").expectMessage("fisier trimis");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.ClientName, "ACME");
    EXPECT_EQ(test::TempDrive::readFile(ftpRoot + "/qvn/report.pdf"), "report");
    // During the run the transfer form is a child of this window; a leftover one would pile up
    // with every command.
    EXPECT_TRUE(form.findChildren<TFUploadDownload*>().isEmpty()) << "the transfer form outlived its run";

    ui.expectInput(test::rightAnswer).expectMessage("end - in C:qvn\\for_download");
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    // Only C:\qvn was made beforehand, so the command has to create for_download itself.
    EXPECT_EQ(test::TempDrive::readFile(temp.host("C:\\qvn\\for_download\\reply.doc")), "reply");
    // A fetched file is removed from the server, so the next download does not bring it again.
    EXPECT_FALSE(std::filesystem::exists(ftpRoot + "/qvn/for_download/reply.doc"));
}

} // namespace
} // namespace qvn::gui

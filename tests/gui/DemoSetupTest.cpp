// The demo as tools/run-demo lays it out: its setup, its servers and the
// settings written for them, with every button of the main window and of the
// transfer form pressed against them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <filesystem>

#include "gui/DemoTools.h"
#include "gui/TFUploadDownload.h"
#include "gui/TForm1.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "support/OperatorSettings.h"
#include "support/ScriptedUi.h"
#include "support/ServerProcess.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

namespace fs = std::filesystem;

using test::runToEnd;
using test::toolsDir;

// Lists one folder level, subfolders included. Directory iteration has no defined order, so the
// names are sorted to compare with literal lists.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every test gets its own demo, servers and settings below a temporary root, so a test may send,
// fetch and delete without disturbing another.
class Demo : public ::testing::Test {
protected:
    Demo()
    {
        demo = temp.root() + "/demo";
        test::layOutDemo(demo);
        servers = test::startDemoServers(demo);
        // The servers must be running by now, because their ports are known only once they have
        // started: the first is FTP, the second HTTP. The settings file is then written with them
        // and loaded from disk, as the program would do.
        EXPECT_EQ(test::writeDemoSettings(demo, servers->ports().at(0), servers->ports().at(1)), 0);
        settings = settings::Settings::load(demo + "/qvnlink.ini");
        // The map is shared by the whole process; from here on paths such as D:\ToSend lead into
        // the demo folder.
        platform::setDriveMap(*settings.drives);
    }

    std::string vendorFtp() const { return demo + "/servers/vendor-ftp/qvn"; }

    // Declared first and so destroyed last, after the servers have been let go.
    test::TempDrive temp; // puts the drive map and current directory back
    std::string demo;
    std::unique_ptr<test::ServerProcess> servers;
    // Empty text only gives the member a value until the constructor body loads the real file.
    settings::Settings settings = settings::Settings::parse("", "/test/qvnlink.ini");
    test::ScriptedUi ui{"qvnlink"};
};

TEST_F(Demo, EveryButtonWorksAgainstTheDemoServers)
{
    TForm1 form(ui, settings);
    form.show();
    EXPECT_TRUE(form.Panel1->isVisible()) << "the marker file";

    // Send: a sample of each accepted type; notes.txt is refused.
    for (const char* sample : {"sample.pdf", "sample.doc", "sample.zip", "sample.gbk", "sample.rar"}) {
        // The script has to stand before the click, since the command runs inside mouseClick and
        // takes its answers from it. Once the click returns the transfer is over, so the files can
        // be compared at once.
        ui.expectInput(test::rightAnswer).expectOpenFile(std::string("D:\\ToSend\\") + sample)
            .expectMessage("fisier trimis");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(test::TempDrive::readFile(vendorFtp() + "/" + sample),
                  test::TempDrive::readFile(demo + "/D/ToSend/" + sample));
    }
    // The right answer is given here too, so that the refusal comes from the extension and not
    // from the challenge.
    ui.expectInput(test::rightAnswer).expectOpenFile("D:\\ToSend\\notes.txt")
        .expectMessage("File ext incorect accept= GBK,DOC,ZIP,PDF,RAR");
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    // Fetch: both prepared files arrive and leave the server.
    ui.expectInput(test::rightAnswer).expectMessage("end - in C:qvn\\for_download");
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    EXPECT_EQ(namesIn(demo + "/C/qvn/for_download"), (std::vector<std::string>{"notes.txt", "update.pdf"}));
    // Fetching moves the files: finding them on the local drive is not enough, the server's folder
    // must be empty as well.
    EXPECT_TRUE(fs::is_empty(vendorFtp() + "/for_download"));

    // Backups: every folder of the panel, then the test buttons.
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    // The memo begins with one line of its own and each folder backed up adds another, so 11 line
    // breaks stand for 11 folders.
    EXPECT_EQ(form.Memo2->toPlainText().count('\n'), 11);
    EXPECT_FALSE(form.Memo2->toPlainText().contains(" -- ")) << form.Memo2->toPlainText().toStdString();
    EXPECT_TRUE(fs::exists(demo + "/D/zZipBackup/Basic Server.zip"));
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    EXPECT_TRUE(fs::exists(demo + "/D/ProjQLM/tzip/test2021/7.zip"));
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    int copies = 0;
    // Only the start of the copy's name is compared, and the folder also holds 7.zip from the
    // button before. Exactly one match shows that the click made a single copy.
    for (const std::string& name : namesIn(demo + "/D/ProjQLM/tzip/test2021"))
        copies += name.starts_with("viza_old") ? 1 : 0;
    EXPECT_EQ(copies, 1);
    QTest::mouseClick(form.Button7, Qt::LeftButton);
    EXPECT_EQ(ui.beeps(), 1);

    // The transfer form: the second account, the purge, the two web fetches.
    TFUploadDownload transferForm(ui, settings, &form);
    transferForm.show();
    QTest::mouseClick(transferForm.Button2, Qt::LeftButton);
    // This check comes before the purge, which empties the same folder; without it the next check
    // would also pass if nothing had been fetched.
    EXPECT_EQ(namesIn(demo + "/C/w9"), (std::vector<std::string>{"tarn-data.zip", "tarn-report.txt"}));
    QTest::mouseClick(transferForm.Button3, Qt::LeftButton);
    EXPECT_TRUE(fs::is_empty(demo + "/C/w9"));
    QTest::mouseClick(transferForm.Button4, Qt::LeftButton);
    EXPECT_TRUE(transferForm.RichEdit1->toPlainText().startsWith("7.2.1\n"));
    // The fetched text is both shown in the form and saved, and the saved copy must equal the
    // served file byte for byte.
    EXPECT_EQ(test::TempDrive::readFile(demo + "/D/tmp/qzver.txt"),
              test::TempDrive::readFile(demo + "/servers/web/qzver.txt"));
    QTest::mouseClick(transferForm.Button5, Qt::LeftButton);
    EXPECT_EQ(test::TempDrive::readFile(demo + "/D/tmp/qzver.zip"),
              test::TempDrive::readFile(demo + "/servers/web/static/10/Anaf/TVA_incasare/20140929.zip"));
    // Every scripted box has appeared. None was scripted for the transfer form, whose commands run
    // without questions.
    EXPECT_TRUE(ui.scriptDone());
}

// A second start refills the download folders that fetches emptied, and
// keeps the passwords.
TEST_F(Demo, ANewStartRefillsWhatWasFetched)
{
    // Read before the second setup run, to be compared with what that run leaves.
    const std::string password = test::TempDrive::readFile(demo + "/secrets/vendor-ftp-password");
    EXPECT_GE(password.size(), 16U);
    // The folder itself goes, not just its files, so the setup has to create it again. The second
    // account loses only one of its two files, which is the case where nothing may be refilled.
    fs::remove_all(vendorFtp() + "/for_download");
    fs::remove(demo + "/servers/second-ftp/tarn/tarn-report.txt");
    EXPECT_EQ(runToEnd({toolsDir() + "/demo-setup", "tree", demo}), 0);
    EXPECT_EQ(namesIn(vendorFtp() + "/for_download"), (std::vector<std::string>{"notes.txt", "update.pdf"}));
    EXPECT_EQ(namesIn(demo + "/servers/second-ftp/tarn"), (std::vector<std::string>{"tarn-data.zip"}))
        << "a folder that still holds files is left alone";
    EXPECT_EQ(test::TempDrive::readFile(demo + "/secrets/vendor-ftp-password"), password);
    // The mask leaves the nine read, write and execute bits. Only 0600 passes, so the settings
    // file is closed to group and others.
    EXPECT_EQ(fs::status(demo + "/qvnlink.ini").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace qvn::gui

// The transfer form's own buttons, displayed, against a real HTTP server and
// a real FTP server on loopback.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <filesystem>

#include "app/Scramble.h"
#include "gui/TFUploadDownload.h"
#include "support/FtpServerProcess.h"
#include "support/ScriptedUi.h"
#include "support/ServerProcess.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

namespace fs = std::filesystem;

// Members are destroyed in reverse order of declaration. The form therefore goes before the ui and
// settings it was given, and both servers go before drive, under whose root their folders lie.
class TransferFormButtons : public ::testing::Test {
protected:
    // Builds everything in the order it is needed: files first, then the servers that serve them,
    // then the settings that name the servers' ports, and last the form that is given the
    // settings.
    TransferFormButtons()
    {
        c = drive.mapDrive('C');
        d = drive.mapDrive('D');
        www = drive.root() + "/www";
        ftp = drive.root() + "/ftp";
        fs::create_directories(d + "/tmp");
        fs::create_directories(ftp + "/tarn");
        test::TempDrive::writeFile(www + "/qzver.txt", "7.2.1\r\nVersiune noua\r\n");
        // The length is given because the data holds a zero byte. Built from the bare literal, the
        // string would end after P, K, 5, 6 and lose the last two of its six bytes.
        test::TempDrive::writeFile(www + "/static/10/Anaf/TVA_incasare/20140929.zip", std::string("PK\x05\x06\0\xff", 6));
        http = std::make_unique<test::ServerProcess>(
            std::vector<std::string>{"/usr/bin/python3", test::testSupportDir() + "/http_server.py", www});
        test::FtpServerProcess::Options options;
        options.root = ftp;
        options.user = "second@vendor.example";
        ftpServer = std::make_unique<test::FtpServerProcess>(options);
        // The ports are read from the running servers, so this text cannot be put together before
        // both exist.
        const std::string web = "127.0.0.1:" + std::to_string(http->port());
        // The second account's password is scrambled with 1, 2, 3 and written as hex. The same
        // three numbers must stand under [Scramble], or the form could not recover the password
        // that the FTP server expects.
        settings = settings::Settings::parse(
            "[Scramble]\nKey = 1\nMultiplier = 2\nAddend = 3\n[Web]\nVendorHost = " + web + "\nTaxAuthorityHost = " +
                web + "\n[Connection]\nFtpPort = " + std::to_string(ftpServer->port()) +
                "\n[SecondAccount]\nHost = 127.0.0.1\nUser = second@vendor.example\nPassword = " +
                settings::toHex(app::ScrambleString(options.password, 1, 2, 3)) + "\n",
            "/test/qvnlink.ini");
        form = std::make_unique<TFUploadDownload>(ui, settings, nullptr);
        form->show();
    }

    // QTest delivers the press and release before it returns, so a test can check the outcome of
    // the button's handler on the next line.
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    test::TempDrive drive;
    std::string c, d, www, ftp;
    std::unique_ptr<test::ServerProcess> http;
    std::unique_ptr<test::FtpServerProcess> ftpServer;
    test::ScriptedUi ui;
    // Only an initial value: the constructor assigns the real settings before it creates the form.
    settings::Settings settings = settings::Settings::parse("", "/test/qvnlink.ini");
    std::unique_ptr<TFUploadDownload> form;
};

TEST_F(TransferFormButtons, VersionFileIsShownAndSaved)
{
    // The box starts with its own name as text. Other tests compare with this text to show that a
    // command left the box alone.
    EXPECT_EQ(form->RichEdit1->toPlainText(), "RichEdit1");
    click(form->Button4);
    // The box shows plain line feeds, while the saved file below keeps the CR LF pairs that the
    // server sent.
    EXPECT_EQ(form->RichEdit1->toPlainText(), "7.2.1\nVersiune noua\n");
    EXPECT_EQ(test::TempDrive::readFile(d + "/tmp/qzver.txt"), "7.2.1\r\nVersiune noua\r\n");

    // A reply in RTF is shown as its text: the font table and the bold mark vanish and \par
    // becomes the line break in "7.3\ngata".
    test::TempDrive::writeFile(www + "/qzver.txt", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b 7.3}\\par gata}");
    click(form->Button4);
    EXPECT_EQ(form->RichEdit1->toPlainText(), "7.3\ngata");
    // An empty reply is still a valid one. It clears the box and leaves an empty file where the
    // RTF text was saved before.
    test::TempDrive::writeFile(www + "/qzver.txt", "");
    click(form->Button4);
    EXPECT_EQ(form->RichEdit1->toPlainText(), "");
    EXPECT_EQ(test::TempDrive::readFile(d + "/tmp/qzver.txt"), "");
}

TEST_F(TransferFormButtons, ErrorReplyChangesNothing)
{
    fs::remove(www + "/qzver.txt");
    // The message is announced before the click, because the box comes up while the click is still
    // being handled.
    ui.expectMessage("HTTP/1.1 404 File not found");
    click(form->Button4);
    EXPECT_EQ(form->RichEdit1->toPlainText(), "RichEdit1");
    EXPECT_FALSE(fs::exists(d + "/tmp/qzver.txt"));
}

TEST_F(TransferFormButtons, MissingTmpFolderShowsTheTextThenTheError)
{
    // fs::remove takes away only an empty folder, which tmp still is here because nothing has been
    // downloaded yet.
    fs::remove(d + "/tmp");
    ui.expectMessage("Cannot create file \"D:\\tmp\\qzver.txt\". No such file or directory");
    click(form->Button4);
    // The text is in the box although the save failed, so a failing save must not undo or prevent
    // the display.
    EXPECT_EQ(form->RichEdit1->toPlainText(), "7.2.1\nVersiune noua\n");
}

TEST_F(TransferFormButtons, TaxAuthorityArchiveIsSavedAsSent)
{
    click(form->Button5);
    // All six bytes are compared, including the zero byte and the one after it, so a save that
    // treats the archive as text would fail here.
    EXPECT_EQ(test::TempDrive::readFile(d + "/tmp/qzver.zip"), std::string("PK\x05\x06\0\xff", 6));
    EXPECT_EQ(form->RichEdit1->toPlainText(), "RichEdit1");
}

TEST_F(TransferFormButtons, SecondAccountDownloadAndPurge)
{
    test::TempDrive::writeFile(ftp + "/tarn/a.txt", "alpha");
    test::TempDrive::writeFile(ftp + "/tarn/b.txt", "beta");
    // Creates w9, which receives the files, and also sub, which the purge further down needs.
    fs::create_directories(c + "/w9/sub");
    click(form->Button2);
    EXPECT_EQ(test::TempDrive::readFile(c + "/w9/a.txt"), "alpha");
    EXPECT_EQ(test::TempDrive::readFile(c + "/w9/b.txt"), "beta");
    // The download moves the files: they are gone from the server afterwards. The folder itself
    // has to stay, since is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(ftp + "/tarn"));
    EXPECT_EQ(form->DirectoryListBox1->count(), 2);

    // A file one level down shows that the purge goes into subfolders. It deletes the files there
    // but keeps the folder sub.
    test::TempDrive::writeFile(c + "/w9/sub/deep.txt", "x");
    click(form->Button3);
    EXPECT_FALSE(fs::exists(c + "/w9/a.txt"));
    EXPECT_FALSE(fs::exists(c + "/w9/sub/deep.txt"));
    EXPECT_TRUE(fs::is_directory(c + "/w9/sub"));
}

// Regression (issue 12): after one failed Download every later click said
// "Already connected." until the program restarted.
TEST_F(TransferFormButtons, AFailedDownloadLeavesTheFormReadyForTheNext)
{
    // Without its folder on the server the first download fails. The folder is put back below, so
    // the second click differs only in what it finds, not in the form it uses.
    fs::remove_all(ftp + "/tarn");
    ui.expectMessage("No such file or directory.");
    click(form->Button2);
    fs::create_directories(ftp + "/tarn");
    test::TempDrive::writeFile(ftp + "/tarn/a.txt", "alpha");
    fs::create_directories(c + "/w9");
    click(form->Button2);
    EXPECT_EQ(test::TempDrive::readFile(c + "/w9/a.txt"), "alpha");
    EXPECT_TRUE(ui.scriptDone());
}

TEST_F(TransferFormButtons, AbortOnlySetsItsFlag)
{
    // Button1 is clicked first to show that it leaves the flag alone; only the click on Button6
    // may set it.
    click(form->Button1);
    EXPECT_FALSE(form->AbortRequested);
    click(form->Button6);
    EXPECT_TRUE(form->AbortRequested);
    EXPECT_TRUE(ui.messages().empty());
}

// Shown by a developer, the form stands at its designed outer place and size
// and stays above the main window, whose boxes would otherwise cover it.
TEST(TransferFormWindow, StaysAboveTheMainWindowAtItsDesignedPlace)
{
    test::ScriptedUi ui;
    const settings::Settings settings = settings::Settings::parse("", "/test/qvnlink.ini");
    QWidget main;
    main.show();
    TFUploadDownload form(ui, settings, &main);
    form.show();
    // The native window and its frame must exist before the next checks, which read the window
    // handle and the outer rectangle.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowHandle()->transientParent(), main.windowHandle());
    // frameGeometry counts the frame, so the client area is smaller than 1024 x 675 wherever the
    // platform draws one.
    EXPECT_EQ(form.frameGeometry(), QRect(51, 136, 1024, 675));
    EXPECT_EQ(form.windowTitle(), "FUploadDownload");
}

} // namespace
} // namespace qvn::gui

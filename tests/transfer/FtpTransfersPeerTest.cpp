// The transfer operations against a scripted FTP peer: the exact commands they
// send, and the files a hostile or faulty server must not cost.
#include "transfer/FtpTransfers.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/ScriptedFtpPeer.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::transfer {
namespace {

namespace fs = std::filesystem;
using test::ScriptedFtpPeer;
using test::ScriptedUi;
using test::TempDrive;
using Commands = std::vector<std::string>;
using Session = ScriptedFtpPeer::Session;

class FtpTransfersPeerTest : public ::testing::Test {
protected:
    FtpTransfersPeerTest() : c_(drive_.mapDrive('C')) { fs::create_directories(c_ / "qvn"); }

    // Runs an operation against the peer; gives the commands it sent.
    template <typename Operation>
    Commands run(Operation operation)
    {
        peer_.start();
        {
            FtpTransfers form(ui_, FtpConnectionOptions{peer_.port(), net::FtpTls::None});
            operation(form);
        }
        return peer_.finish();
    }

    TempDrive drive_;
    fs::path c_;
    ScriptedFtpPeer peer_;
    ScriptedUi ui_;
};

TEST_F(FtpTransfersPeerTest, UploadCommands)
{
    TempDrive::writeFile((c_ / "data" / "Q1.zip").string(), "zip");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\Q1.zip"));
    });
    EXPECT_EQ(sent, (Commands{"USER vendor", "PASS pw", "TYPE I", "CWD qvn", "PASV", "STOR Q1.zip", "QUIT"}));
    EXPECT_EQ(peer_.files()["Q1.zip"], "zip");
}

TEST_F(FtpTransfersPeerTest, DownloadAllCommands)
{
    peer_.files() = {{"a.gbk", "A"}, {"b.pdf", "BB"}};
    const Commands sent = run([](FtpTransfers& form) { EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    EXPECT_EQ(sent, (Commands{"USER vendor", "PASS pw", "TYPE I", "CWD qvn/for_download", "TYPE A", "PASV",
                              "NLST *.*", "TYPE I", "SIZE a.gbk", "PASV", "RETR a.gbk", "DELE a.gbk", "SIZE b.pdf",
                              "PASV", "RETR b.pdf", "DELE b.pdf", "QUIT"}));
    EXPECT_EQ(TempDrive::readFile((c_ / "qvn" / "for_download" / "b.pdf").string()), "BB");
}

TEST_F(FtpTransfersPeerTest, DownloadFolderKeepsTheAsciiTypeOfANewForm)
{
    peer_.files() = {{"t.txt", "line\r\n"}};
    fs::create_directories(c_ / "in");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.DownloadFolder("127.0.0.1", "vendor", "pw", "c:\\w9\\", "C:\\in\\"));
    });
    EXPECT_EQ(sent, (Commands{"USER vendor", "PASS pw", "TYPE A", "CWD c:\\w9\\", "PASV", "NLST *.*", "PASV",
                              "RETR t.txt", "DELE t.txt", "QUIT"}));
    EXPECT_EQ(TempDrive::readFile((c_ / "in" / "t.txt").string()), "line\r\n");
}

TEST_F(FtpTransfersPeerTest, HostileNamesAreRefusedAndStayOnTheServer)
{
    peer_.on("NLST", [](Session& s, const std::string&) {
        s.reply("150 Listing\r\n");
        s.sendData("../evil.txt\r\nok.txt\r\nC:x.txt\r\n");
        s.closeData();
        s.reply("226 Done\r\n");
    });
    peer_.files() = {{"ok.txt", "fine"}};
    for (const std::string name : {"../evil.txt", "C:x.txt"})
        ui_.expectMessage("FTP-Eroare\nThe remote name \"" + name +
                          "\" is not a plain file name; the file stays on the server.");
    const Commands sent = run([](FtpTransfers& form) { EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    // After log-in, folder and listing: the safe name only.
    EXPECT_EQ(Commands(sent.begin() + 8, sent.end()),
              (Commands{"SIZE ok.txt", "PASV", "RETR ok.txt", "DELE ok.txt", "QUIT"}));
    EXPECT_FALSE(fs::exists(c_ / "qvn" / "evil.txt"));
    EXPECT_TRUE(ui_.scriptDone());
}

TEST_F(FtpTransfersPeerTest, NoDeleteWithoutTheWholeFile)
{
    peer_.files() = {{"short.zip", "0123456789"}, {"kept.zip", "k"}};
    peer_.on("RETR", [](Session& s, const std::string& name) {
        s.reply("150 Sending\r\n");
        s.sendData(name == "short.zip" ? "01234" : s.files()[name]);
        s.closeData();
        s.reply("226 Done\r\n");
    });
    peer_.on("DELE", [](Session& s, const std::string&) { s.reply("550 Delete operation failed\r\n"); });
    ui_.expectMessage("FTP-Eroare\nDelete operation failed");
    ui_.expectMessage("FTP-Eroare\nIncomplete transfer of \"short.zip\": 5 of 10 bytes arrived.");
    const Commands sent =
        run([](FtpTransfers& form) { EXPECT_FALSE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    EXPECT_EQ(Commands(sent.begin() + 8, sent.end()),
              (Commands{"SIZE kept.zip", "PASV", "RETR kept.zip", "DELE kept.zip", "SIZE short.zip", "PASV",
                        "RETR short.zip", "QUIT"}));
    EXPECT_EQ(TempDrive::readFile((c_ / "qvn" / "for_download" / "kept.zip").string()), "k");
    EXPECT_TRUE(ui_.scriptDone());
}

} // namespace
} // namespace qvn::transfer

// The transfer operations against a scripted FTP peer: the exact commands they
// send, and the files a hostile or faulty server must not cost.
#include "transfer/FtpTransfers.h"

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "net/FtpError.h"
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
using Names = std::set<std::string>;

Names namesIn(const fs::path& folder)
{
    return TempDrive::namesIn(folder.string());
}

// RETR that sends the first `sent` bytes of the file, then ends the data
// connection and reports success.
ScriptedFtpPeer::Handler shortRetrieve(std::size_t sent)
{
    return [sent](Session& s, const std::string& name) {
        s.reply("150 Sending\r\n");
        s.sendData(s.files()[name].substr(0, sent));
        s.closeData();
        s.reply("226 Done\r\n");
    };
}

void refuse(ScriptedFtpPeer& peer, const std::string& verb)
{
    peer.on(verb, [](Session& s, const std::string&) { s.reply("502 Command not implemented\r\n"); });
}

// Commands with the upload's random temporary name as "~qvn*.tmp".
Commands withTemporaryNames(Commands commands)
{
    static const std::regex temporary("~qvn[0-9a-f]{8}\\.tmp");
    for (std::string& command : commands)
        command = std::regex_replace(command, temporary, "~qvn*.tmp");
    return commands;
}

#if defined(_WIN32)
// The names the peer holds.
Names heldNames(ScriptedFtpPeer& peer)
{
    Names names;
    for (const auto& [name, content] : peer.files())
        names.insert(name);
    return names;
}
#endif

class FtpTransfersPeerTest : public ::testing::Test {
protected:
    FtpTransfersPeerTest() : c_(drive_.mapDrive('C')) { fs::create_directories(c_ / "qvn"); }

    // Runs an operation against the peer; gives the commands it sent.
    template <typename Operation>
    Commands run(Operation operation, net::Timeouts timeouts = {})
    {
        peer_.start();
        {
            FtpTransfers form(ui_, FtpConnectionOptions{peer_.port(), net::FtpTls::None, timeouts});
            operation(form);
        }
        return peer_.finish();
    }
    // The commands after log-in, features, change of folder and listing.
    static Commands afterListing(const Commands& sent) { return Commands(sent.begin() + 9, sent.end()); }
    // The commands after log-in, features and change of folder.
    static Commands afterLogIn(const Commands& sent) { return withTemporaryNames(Commands(sent.begin() + 5, sent.end())); }
    fs::path downloads() const { return c_ / "qvn" / "for_download"; }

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
    // Up under a temporary name, checked there, then renamed.
    EXPECT_EQ(withTemporaryNames(sent),
              (Commands{"USER vendor", "PASS pw", "TYPE I", "FEAT", "CWD qvn", "PASV", "STOR ~qvn*.tmp",
                        "SIZE ~qvn*.tmp", "RNFR ~qvn*.tmp", "RNTO Q1.zip", "QUIT"}));
    EXPECT_EQ(peer_.files(), (std::map<std::string, std::string>{{"Q1.zip", "zip"}}));
}

// Regression: "c:/report.pdf" was stored as "/report.pdf", in the server's root.
TEST_F(FtpTransfersPeerTest, AForwardSlashPathStoresThePlainName)
{
    TempDrive::writeFile((c_ / "report.pdf").string(), "pdf");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.UploadFile("127.0.0.1", "vendor", "pw", "c:/report.pdf"));
    });
    EXPECT_EQ(withTemporaryNames(sent).at(9), "RNTO report.pdf");
    EXPECT_EQ(peer_.files()["report.pdf"], "pdf");
}

// Regression: a file truncated by another program during the upload was
// reported as sent, its first part left on the server. Where the system's
// share modes keep the other program out (Windows), the file goes up whole.
TEST_F(FtpTransfersPeerTest, AFileChangedDuringTheUploadFailsAndTheRemoteCopyGoes)
{
    const std::string host = (c_ / "data" / "big.pdf").string();
    TempDrive::writeFile(host, std::string(16 << 20, 'u'));
    peer_.on("STOR", [](Session& s, const std::string& name) {
        s.reply("150 Ready\r\n");
        std::string received;
        char buffer[64 * 1024];
        boost::system::error_code ec;
        while (!ec) {
            received.append(buffer, s.data().read_some(boost::asio::buffer(buffer), ec));
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a slow link
        }
        s.files()[name] = received;
        s.closeData();
        s.reply("226 Stored\r\n");
    });
    bool truncated = false;
    ui_.cancelTransferWhen = [&](const ui::TransferStatus& status) {
        if (!truncated && status.bytesDone > 0) {
            std::error_code error;
            std::filesystem::resize_file(host, 4 << 20, error);
            truncated = !error;
        }
        return false;
    };
    bool stored = false;
    std::string failure;
    const Commands sent = run([&](FtpTransfers& form) {
        stored = form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\big.pdf");
        failure = form.lastReport().failure;
    });
    if (!truncated) {
        EXPECT_TRUE(stored) << failure;
        EXPECT_EQ(peer_.files()["big.pdf"], std::string(16 << 20, 'u'));
        return;
    }
    EXPECT_FALSE(stored);
    EXPECT_NE(failure.find("changed while it was sent"), std::string::npos) << failure;
    // Only the temporary copy went, and nothing is left.
    EXPECT_TRUE(peer_.files().empty());
    const Commands shown = withTemporaryNames(sent);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "DELE ~qvn*.tmp"), shown.end());
}

TEST_F(FtpTransfersPeerTest, AnUploadTheServerHoldsShortIsNotSent)
{
    TempDrive::writeFile((c_ / "data" / "a.zip").string(), "0123456789");
    peer_.files()["a.zip"] = "the earlier copy";
    peer_.on("SIZE", [](Session& s, const std::string&) { s.reply("213 4\r\n"); });
    std::string failure;
    const Commands sent = run([&failure](FtpTransfers& form) {
        EXPECT_FALSE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\a.zip"));
        failure = form.lastReport().failure;
    });
    EXPECT_EQ(withTemporaryNames({failure}).front(),
              "\"C:\\data\\a.zip\" was not sent: The server holds 4 bytes of \"~qvn*.tmp\", but 10 were sent.");
    EXPECT_EQ(afterLogIn(sent), (Commands{"PASV", "STOR ~qvn*.tmp", "SIZE ~qvn*.tmp", "DELE ~qvn*.tmp", "QUIT"}));
    // Regression: the cleanup deleted by the real name, the earlier copy with it.
    EXPECT_EQ(peer_.files(), (std::map<std::string, std::string>{{"a.zip", "the earlier copy"}}));
}

// A temporary copy that the server will not remove is named in the reason,
// so that someone can remove it by hand.
TEST_F(FtpTransfersPeerTest, ATemporaryCopyTheServerKeepsIsNamed)
{
    TempDrive::writeFile((c_ / "data" / "a.zip").string(), "0123456789");
    peer_.on("SIZE", [](Session& s, const std::string&) { s.reply("213 4\r\n"); });
    peer_.on("DELE", [](Session& s, const std::string&) { s.reply("550 Permission denied\r\n"); });
    std::string failure;
    run([&failure](FtpTransfers& form) {
        EXPECT_FALSE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\a.zip"));
        failure = form.lastReport().failure;
    });
    EXPECT_NE(withTemporaryNames({failure}).front().find("The temporary copy \"~qvn*.tmp\" stays on the server."),
              std::string::npos)
        << failure;
    ASSERT_EQ(peer_.files().size(), 1U);
    EXPECT_EQ(withTemporaryNames({peer_.files().begin()->first}).front(), "~qvn*.tmp");
}

// The server's own hash of the stored copy must be that of the bytes sent.
TEST_F(FtpTransfersPeerTest, AnUploadIsCheckedByTheServersHash)
{
    TempDrive::writeFile((c_ / "data" / "a.zip").string(), "payload");
    peer_.on("FEAT", [](Session& s, const std::string&) { s.reply("211-Features:\r\n XMD5\r\n211 End\r\n"); });
    peer_.on("XMD5", [](Session& s, const std::string&) {
        s.reply("250 B02A45A596BFB86FE2578BDE75FF5444\r\n"); // a server that stored "pay"
    });
    std::string failure;
    const Commands sent = run([&failure](FtpTransfers& form) {
        EXPECT_FALSE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\a.zip"));
        failure = form.lastReport().failure;
    });
    EXPECT_NE(failure.find("differs between here and the server: its MD5 is 321c3cf486ed509164edec1e1981fec8 here, "
                           "b02a45a596bfb86fe2578bde75ff5444 on the server."),
              std::string::npos)
        << failure;
    EXPECT_EQ(afterLogIn(sent),
              (Commands{"PASV", "STOR ~qvn*.tmp", "SIZE ~qvn*.tmp", "XMD5 ~qvn*.tmp", "DELE ~qvn*.tmp", "QUIT"}));
    EXPECT_TRUE(peer_.files().empty());
}

// Regression: with no size from the server, send said "fisier trimis" and
// exited 0 as if the copy had been checked.
TEST_F(FtpTransfersPeerTest, AnUploadNothingCanCheckIsSentButNotVerified)
{
    TempDrive::writeFile((c_ / "data" / "a.zip").string(), "0123456789");
    refuse(peer_, "SIZE");
    refuse(peer_, "MLST");
    refuse(peer_, "LIST");
    run([](FtpTransfers& form) {
        EXPECT_TRUE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\a.zip"));
        EXPECT_EQ(form.lastReport().unverified, "sent, not verified: the server tells no size");
    });
    EXPECT_EQ(peer_.files()["a.zip"], "0123456789");
}

// An earlier copy of the same name is replaced only by a complete new one:
// where the server will not rename onto it, it goes just before the rename.
TEST_F(FtpTransfersPeerTest, AServerThatRenamesOntoNoNameHasTheOldCopyRemovedFirst)
{
    TempDrive::writeFile((c_ / "data" / "a.zip").string(), "new");
    peer_.files()["a.zip"] = "old";
    peer_.on("RNTO", [](Session& s, const std::string& name) {
        if (s.files().count(name) == 1) {
            s.reply("553 Will not overwrite\r\n");
            return;
        }
        for (auto it = s.files().begin(); it != s.files().end(); ++it)
            if (it->first.rfind("~qvn", 0) == 0) {
                s.files()[name] = it->second;
                s.files().erase(it);
                break;
            }
        s.reply("250 Renamed\r\n");
    });
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\a.zip")) << form.lastReport().failure;
    });
    EXPECT_EQ(afterLogIn(sent), (Commands{"PASV", "STOR ~qvn*.tmp", "SIZE ~qvn*.tmp", "RNFR ~qvn*.tmp", "RNTO a.zip",
                                          "DELE a.zip", "RNFR ~qvn*.tmp", "RNTO a.zip", "QUIT"}));
    EXPECT_EQ(peer_.files(), (std::map<std::string, std::string>{{"a.zip", "new"}}));
}

// A server that renames nothing gets the file under its name, as before,
// and the log says why.
TEST_F(FtpTransfersPeerTest, AServerWithoutRenameGetsTheFileUnderItsName)
{
    TempDrive::writeFile((c_ / "data" / "a.zip").string(), "new");
    refuse(peer_, "RNFR");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.UploadFile("127.0.0.1", "vendor", "pw", "C:\\data\\a.zip")) << form.lastReport().failure;
    });
    EXPECT_EQ(afterLogIn(sent), (Commands{"PASV", "STOR ~qvn*.tmp", "SIZE ~qvn*.tmp", "RNFR ~qvn*.tmp", "PASV",
                                          "STOR a.zip", "SIZE a.zip", "DELE ~qvn*.tmp", "QUIT"}));
    EXPECT_EQ(peer_.files(), (std::map<std::string, std::string>{{"a.zip", "new"}}));
}

TEST_F(FtpTransfersPeerTest, DownloadAllCommands)
{
    peer_.files() = {{"a.gbk", "A"}, {"b.pdf", "BB"}};
    const Commands sent = run([](FtpTransfers& form) { EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    EXPECT_EQ(sent, (Commands{"USER vendor", "PASS pw", "TYPE I", "FEAT", "CWD qvn/for_download", "TYPE A", "PASV",
                              "NLST", "TYPE I", "SIZE a.gbk", "PASV", "RETR a.gbk", "DELE a.gbk", "SIZE b.pdf", "PASV",
                              "RETR b.pdf", "DELE b.pdf", "QUIT"}));
    EXPECT_EQ(TempDrive::readFile((downloads() / "b.pdf").string()), "BB");
}

// Regression: the second account's Download fetched in ASCII type (line ends
// rewritten, no size check) and then deleted the file.
TEST_F(FtpTransfersPeerTest, DownloadFolderFetchesInBinaryTypeAndChecksTheSize)
{
    const std::string binary("line\r\nbare\r\0\xff", 12);
    peer_.files() = {{"t.bin", binary}};
    fs::create_directories(c_ / "in");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.DownloadFolder("127.0.0.1", "vendor", "pw", "tarn", "C:\\in\\"));
    });
    EXPECT_EQ(sent, (Commands{"USER vendor", "PASS pw", "TYPE I", "FEAT", "CWD tarn", "TYPE A", "PASV", "NLST",
                              "TYPE I", "SIZE t.bin", "PASV", "RETR t.bin", "DELE t.bin", "QUIT"}));
    EXPECT_EQ(TempDrive::readFile((c_ / "in" / "t.bin").string()), binary);
}

// Regression: vsftpd and proftpd expand "*.*" Unix style and never list a
// name without a dot; the listing is plain and the mask applied here.
TEST_F(FtpTransfersPeerTest, NamesWithoutADotAreFetchedFromAServerThatExpandsMasks)
{
    peer_.on("NLST", [](Session& s, const std::string& argument) {
        s.reply("150 Listing\r\n");
        s.sendData(argument == "*.*" ? "a.txt\r\n" : "README\r\na.txt\r\n");
        s.closeData();
        s.reply("226 Done\r\n");
    });
    peer_.files() = {{"README", "r"}, {"a.txt", "a"}};
    run([](FtpTransfers& form) { EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    EXPECT_EQ(namesIn(downloads()), (Names{"README", "a.txt"}));
    EXPECT_TRUE(peer_.files().empty());
}

// Regression: a name with "/" or "\" (legal on a Unix server, such as
// "C:\out\report.pdf") vanished from the listing: the file stayed on the
// server with "1 fetched, 0 failed" and no word anywhere.
TEST_F(FtpTransfersPeerTest, HostileNamesAreRefusedNamedAndStayOnTheServer)
{
    peer_.on("NLST", [](Session& s, const std::string&) {
        s.reply("150 Listing\r\n");
        s.sendData("../evil.txt\r\nok.txt\r\nC:x.txt\r\nC:\\out\\report.pdf\r\n");
        s.closeData();
        s.reply("226 Done\r\n");
    });
    peer_.files() = {{"ok.txt", "fine"}};
    for (const std::string name : {"../evil.txt", "C:x.txt", "C:\\out\\report.pdf"})
        ui_.expectMessage("FTP-Eroare\nThe remote name \"" + name + "\" is not a plain file name; the file stays on the server.");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw"));
        EXPECT_FALSE(form.lastReport().complete());
        const std::string summary = form.lastReport().summary();
        EXPECT_EQ(summary.rfind("1 fetched, 3 failed: \"../evil.txt\" (The remote name", 0), 0u) << summary;
        EXPECT_NE(summary.find("\"C:\\out\\report.pdf\" (The remote name"), std::string::npos) << summary;
    });
    EXPECT_EQ(afterListing(sent), (Commands{"SIZE ok.txt", "PASV", "RETR ok.txt", "DELE ok.txt", "QUIT"}));
    EXPECT_FALSE(fs::exists(c_ / "qvn" / "evil.txt"));
    EXPECT_EQ(ui_.messages().at(0).detail, "\"../evil.txt\" was not fetched; it stays on the server.");
    EXPECT_TRUE(ui_.scriptDone());
}

TEST_F(FtpTransfersPeerTest, NoDeleteWithoutTheWholeFile)
{
    peer_.files() = {{"short.zip", "0123456789"}, {"kept.zip", "k"}};
    peer_.on("RETR", [](Session& s, const std::string& name) {
        shortRetrieve(name == "short.zip" ? 5 : 100)(s, name);
    });
    peer_.on("DELE", [](Session& s, const std::string&) { s.reply("550 Delete operation failed\r\n"); });
    ui_.expectMessage("FTP-Eroare\nDelete operation failed");
    ui_.expectMessage("FTP-Eroare\nIncomplete transfer of \"short.zip\": 5 of 10 bytes arrived.");
    const Commands sent = run([](FtpTransfers& form) {
        EXPECT_FALSE(form.DownloadAll("127.0.0.1", "vendor", "pw"));
        EXPECT_EQ(form.lastReport().summary(),
                  "0 fetched, 1 failed: \"short.zip\" (Incomplete transfer of \"short.zip\": 5 of 10 bytes arrived.); "
                  "1 kept on the server: \"kept.zip\" (the server refused to delete)");
    });
    EXPECT_EQ(afterListing(sent), (Commands{"SIZE kept.zip", "PASV", "RETR kept.zip", "DELE kept.zip",
                                            "SIZE short.zip", "PASV", "RETR short.zip", "QUIT"}));
    EXPECT_EQ(TempDrive::readFile((downloads() / "kept.zip").string()), "k");
    // Regression: the partial file stayed under its real name.
    EXPECT_EQ(namesIn(downloads()), Names{"kept.zip"});
    EXPECT_TRUE(ui_.scriptDone());
}

// Regression: with SIZE refused, a short transfer with a 2xx reply was taken
// as complete and deleted on the server. Every size the server gives counts.
TEST_F(FtpTransfersPeerTest, WithoutSizeTheTransferReplyOrTheListingChecksTheFile)
{
    const struct {
        const char* name;
        const char* opening;  // the reply that opens the transfer
        bool mlst;            // MLST answered
        const char* list;     // the LIST line, or empty: refused
    } cases[] = {
        {"announced.zip", "150 Opening BINARY mode data connection for announced.zip (10 bytes).\r\n", false, ""},
        {"facts.zip", "150 Opening data connection.\r\n", true, ""},
        {"listed.zip", "150 Opening data connection.\r\n", false,
         "-rw-r--r-- 1 ftp ftp 10 Dec 16 07:57 listed.zip\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpPeer peer;
        peer.files() = {{c.name, "0123456789"}};
        refuse(peer, "SIZE");
        const std::string opening = c.opening;
        peer.on("RETR", [opening](Session& s, const std::string& name) {
            s.reply(opening);
            s.sendData(s.files()[name].substr(0, 3)); // a third of it
            s.closeData();
            s.reply("226 Done\r\n");
        });
        const bool mlst = c.mlst;
        peer.on("MLST", [mlst](Session& s, const std::string& name) {
            s.reply(mlst ? "250-Listing\r\n type=file;size=10; " + name + "\r\n250 End\r\n" : "502 No\r\n");
        });
        const std::string list = c.list;
        peer.on("LIST", [list](Session& s, const std::string&) {
            if (list.empty()) {
                s.reply("550 No listing\r\n");
                return;
            }
            s.reply("150 Listing\r\n");
            s.sendData(list);
            s.closeData();
            s.reply("226 Done\r\n");
        });
        peer.start();
        ScriptedUi ui;
        ui.expectMessage("FTP-Eroare\nIncomplete transfer of \"" + std::string(c.name) + "\": 3 of 10 bytes arrived.");
        {
            FtpTransfers form(ui, FtpConnectionOptions{peer.port(), net::FtpTls::None});
            EXPECT_FALSE(form.DownloadAll("127.0.0.1", "vendor", "pw"));
        }
        peer.finish();
        EXPECT_EQ(peer.files().count(c.name), 1u);
        EXPECT_TRUE(namesIn(downloads()).empty());
    }
}

TEST_F(FtpTransfersPeerTest, AFileNothingCanCheckIsKeptOnTheServerToo)
{
    peer_.files() = {{"plain.zip", "0123456789"}};
    refuse(peer_, "SIZE");
    refuse(peer_, "MLST");
    refuse(peer_, "LIST");
    ui_.expectMessage(
        "FTP-Eroare\nThe server told no size to check \"plain.zip\" against: it was fetched and stays on the server.");
    run([](FtpTransfers& form) {
        EXPECT_FALSE(form.DownloadAll("127.0.0.1", "vendor", "pw"));
        EXPECT_EQ(form.lastReport().summary(), "0 fetched, 0 failed; 1 kept on the server: \"plain.zip\" (no size to verify)");
        EXPECT_FALSE(form.lastReport().complete());
    });
    EXPECT_EQ(peer_.files().count("plain.zip"), 1u);
    EXPECT_EQ(TempDrive::readFile((downloads() / "plain.zip").string()), "0123456789");
}

TEST_F(FtpTransfersPeerTest, ALyingSizeKeepsTheServerCopy)
{
    peer_.files() = {{"big.zip", "0123456789"}, {"small.zip", "01234"}};
    peer_.on("SIZE", [](Session& s, const std::string& name) { s.reply(name == "big.zip" ? "213 9\r\n" : "213 50\r\n"); });
    ui_.expectMessage("FTP-Eroare\nThe server sent more than it announced for \"big.zip\": 10 of 9 bytes.");
    ui_.expectMessage("FTP-Eroare\nIncomplete transfer of \"small.zip\": 5 of 50 bytes arrived.");
    run([](FtpTransfers& form) { EXPECT_FALSE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    EXPECT_EQ(peer_.files().size(), 2u);
    EXPECT_TRUE(namesIn(downloads()).empty());
}

// Regression: after the control connection was lost, an empty local file was
// made for every remaining name.
TEST_F(FtpTransfersPeerTest, ALostControlConnectionEndsTheRunWithoutLocalLeftovers)
{
    peer_.files() = {{"a.zip", "aaaa"}, {"b.zip", "bbbb"}, {"c.zip", "cccc"}};
    peer_.on("RETR", [](Session& s, const std::string& name) {
        s.reply("150 Sending\r\n");
        s.sendData(s.files()[name].substr(0, 2));
        throw boost::system::system_error(boost::asio::error::eof); // the server goes away
    });
    ui_.expectMessage("FTP-Eroare\nConnection closed by the server.");
    run([](FtpTransfers& form) {
        EXPECT_THROW(form.DownloadAll("127.0.0.1", "vendor", "pw"), net::FtpConnectionError);
        EXPECT_EQ(form.lastReport().summary(),
                  "0 fetched, 1 failed: \"a.zip\" (Connection closed by the server.); 2 not tried: \"b.zip\", \"c.zip\"");
    });
    EXPECT_TRUE(namesIn(downloads()).empty());
    EXPECT_EQ(peer_.files().size(), 3u);
}

TEST_F(FtpTransfersPeerTest, ANameThatCannotBeMadeLocallyFailsAloneAndTheRunGoesOn)
{
    const std::string tooLong(300, 'n');
    peer_.files() = {{tooLong, "x"}, {"ok.zip", "ok"}};
    ui_.expectMessage("FTP-Eroare\nCannot create file \"c:\\qvn\\for_download\\" + tooLong + "\". File name too long");
    const Commands sent = run([](FtpTransfers& form) { EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
    // Regression: the name was refused only after the whole download.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "RETR " + tooLong), 0);
    EXPECT_EQ(namesIn(downloads()), Names{"ok.zip"});
    EXPECT_EQ(peer_.files().count(tooLong), 1u);
    EXPECT_TRUE(ui_.scriptDone());
}

// Windows opens a device, not a file, for CON, nul.txt, com1.pdf or AUX:
// the Windows build refuses those names before anything is fetched; on
// Linux they are ordinary names.
TEST_F(FtpTransfersPeerTest, WindowsDeviceNamesAreRefusedOnlyOnWindows)
{
    const Names devices = {"AUX", "CON", "com1.pdf", "nul.txt"};
    for (const std::string& name : devices)
        peer_.files()[name] = "device " + name;
    peer_.files()["ok.txt"] = "ok";
#if defined(_WIN32)
    for (const std::string& name : devices)
        ui_.expectMessage("FTP-Eroare\nCannot create file \"c:\\qvn\\for_download\\" + name + "\". \"" + name +
                          "\" is the name of a device on Windows, not of a file.");
#endif
    const Commands sent = run([](FtpTransfers& form) { EXPECT_TRUE(form.DownloadAll("127.0.0.1", "vendor", "pw")); });
#if defined(_WIN32)
    EXPECT_EQ(namesIn(downloads()), Names{"ok.txt"});
    EXPECT_EQ(heldNames(peer_), devices);
    for (const std::string& name : devices)
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "RETR " + name), 0) << name;
#else
    Names all = devices;
    all.insert("ok.txt");
    EXPECT_EQ(namesIn(downloads()), all);
    EXPECT_TRUE(peer_.files().empty());
    static_cast<void>(sent);
#endif
}

// Regression: a 530 reply that repeated the password put it into the
// transfer log, the box and standard error.
TEST_F(FtpTransfersPeerTest, APasswordTheServerRepeatsIsNeverShownOrLogged)
{
    const std::string password = "Tr0ub4dor&3";
    peer_.on("PASS", [](Session& s, const std::string& given) {
        s.reply("530 Login incorrect for vendor with " + given + "\r\n");
    });
    const std::string log = drive_.root() + "/state/transfer.log";
    peer_.start();
    std::string failure;
    {
        FtpTransfers form(ui_, FtpConnectionOptions{peer_.port(), net::FtpTls::None, {}, log});
        EXPECT_THROW(form.DownloadAll("127.0.0.1", "vendor", password), net::FtpReplyError);
        failure = form.lastReport().failure;
    }
    peer_.finish();
    EXPECT_EQ(failure, "Login incorrect for vendor with ******");
    const std::string logged = TempDrive::readFile(log);
    EXPECT_EQ(logged.find(password), std::string::npos) << logged;
    EXPECT_NE(logged.find("with ******"), std::string::npos) << logged;
}

TEST_F(FtpTransfersPeerTest, AStalledServerTimesOutLikeABrokenConnection)
{
    peer_.files() = {{"a.zip", "aaaa"}, {"b.zip", "bbbb"}};
    peer_.on("RETR", [](Session& s, const std::string& name) {
        s.reply("150 Sending\r\n");
        s.sendData(s.files()[name].substr(0, 2));
        // Then silence, until the client gives up and goes.
        char byte = 0;
        boost::system::error_code ec;
        s.data().read_some(boost::asio::buffer(&byte, 1), ec);
        throw boost::system::system_error(boost::asio::error::eof);
    });
    // The host and port are named (regression: they were not).
    ui_.expectMessage("FTP-Eroare\nThe server 127.0.0.1:" + std::to_string(peer_.port()) + " did not answer for 1 second.");
    run(
        [](FtpTransfers& form) {
            EXPECT_THROW(form.DownloadAll("127.0.0.1", "vendor", "pw"), net::FtpConnectionError);
        },
        net::Timeouts{std::chrono::seconds(30), std::chrono::seconds(1)});
    EXPECT_TRUE(namesIn(downloads()).empty());
    EXPECT_EQ(peer_.files().size(), 2u);
}

TEST_F(FtpTransfersPeerTest, CancelEndsTheTransferAtOnceAndTellsWhatWasDone)
{
    peer_.files() = {{"a.zip", "aaaa"}, {"b.zip", std::string(1000, 'b')}, {"c.zip", "cccc"}};
    peer_.on("RETR", [](Session& s, const std::string& name) {
        s.reply("150 Sending\r\n");
        if (name != "b.zip") {
            s.sendData(s.files()[name]);
            s.closeData();
            s.reply("226 Done\r\n");
            return;
        }
        s.sendData(s.files()[name].substr(0, 10));
        // Nothing more until the client closes the data connection.
        char byte = 0;
        boost::system::error_code ec;
        s.data().read_some(boost::asio::buffer(&byte, 1), ec);
        s.closeData();
        s.reply("426 Transfer aborted\r\n");
    });
    ui_.cancelTransferWhen = [](const ui::TransferStatus& status) { return status.fileName == "b.zip"; };
    const auto start = std::chrono::steady_clock::now();
    peer_.start();
    {
        FtpTransfers form(ui_, FtpConnectionOptions{peer_.port(), net::FtpTls::None});
        EXPECT_THROW(form.DownloadAll("127.0.0.1", "vendor", "pw"), TransferCancelled);
        EXPECT_TRUE(form.lastReport().cancelled);
        EXPECT_EQ(form.lastReport().summary(), "1 fetched, 1 failed: \"b.zip\" (Cancelled.); 1 not tried: \"c.zip\" (cancelled)");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    const Commands sent = peer_.finish();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "ABOR"), sent.end());
    EXPECT_EQ(namesIn(downloads()), Names{"a.zip"});
    EXPECT_EQ(peer_.files().count("b.zip"), 1u);
    EXPECT_TRUE(std::find(ui_.transferPhases().begin(), ui_.transferPhases().end(), "file 2 of 3") !=
                ui_.transferPhases().end());
}

} // namespace
} // namespace qvn::transfer

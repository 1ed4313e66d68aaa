// The client against a scripted peer: the replies and faults a real server
// will not give on demand, and the exact commands each call sends.
#include "net/FtpClient.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "net/FtpError.h"
#include "net/MemoryStreams.h"
#include "support/ScriptedFtpPeer.h"

namespace qvn::net {
namespace {

using test::MemoryTarget;
using test::ScriptedFtpPeer;
using test::StringSource;
using Commands = std::vector<std::string>;
using Session = ScriptedFtpPeer::Session;

// Each test scripts the peer first (greeting, files, handlers), then calls connect(), drives the
// client, and ends the session once through commandsAfterLogIn() or disconnect() and finish(). A
// command without a handler in the test gets the peer's own default answer.
class FtpClientPeerTest : public ::testing::Test {
protected:
    // The order matters: the peer has to be started before its port is asked for, and the transfer
    // type is set before the log-in, so that "TYPE I" goes out as part of it. commandsAfterLogIn()
    // counts on that.
    void connect(TransferType type = TransferType::Binary)
    {
        peer_.start();
        client_.setTransferType(type);
        client_.connect(FtpServer{"127.0.0.1", peer_.port(), "vendor", FtpTls::None}, "pw");
    }
    // The commands after the log-in, once the client has quit.
    Commands commandsAfterLogIn()
    {
        // This ends the session, so it is called once, after the last client call of a test.
        client_.disconnect();
        Commands commands = peer_.finish();
        EXPECT_GE(commands.size(), 4u);
        EXPECT_EQ(commands.back(), "QUIT");
        // The four skipped commands are USER, PASS, TYPE and FEAT, and the last one dropped is
        // QUIT. A session of USER, PASS, TYPE I, FEAT, DELE f, QUIT gives just "DELE f".
        return Commands(commands.begin() + 4, commands.end() - 1);
    }

    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the client never outlives its peer.
    ScriptedFtpPeer peer_;
    FtpClient client_;
};

TEST_F(FtpClientPeerTest, ConnectLogsInSetsTheTypeAndAsksTheFeatures)
{
    connect();
    client_.disconnect();
    EXPECT_EQ(peer_.finish(), (Commands{"USER vendor", "PASS pw", "TYPE I", "FEAT", "QUIT"}));
}

TEST_F(FtpClientPeerTest, MultiLineAndSplitRepliesAreRead)
{
    peer_.setGreeting("220-Welcome\r\n220-two lines\r\n220 Ready\r\n");
    peer_.on("USER", [](Session& s, const std::string&) {
        // The split falls inside the reply code itself. The pause makes it likely that "33"
        // arrives in a read of its own, so the client has to join the pieces before it can tell
        // the code. " please" carries no code and still belongs to the reply, which ends only at
        // "331 ".
        s.reply("33");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.reply("1-Password\r\n please\r\n331 now\r\n");
    });
    // Preliminary and final reply in one write, before the data even flows.
    peer_.on("RETR", [](Session& s, const std::string&) {
        // The client may get both replies in one read. It has to hold the 226 back until the data
        // has ended, neither losing it nor taking it as the answer to a later command.
        s.reply("125 Go\r\n226 Done\r\n");
        s.sendData("payload");
        s.closeData();
    });
    peer_.files()["f.bin"] = "payload";
    connect();
    MemoryTarget target;
    client_.retrieve("f.bin", target);
    EXPECT_EQ(target.data, "payload");
    EXPECT_TRUE(target.committed);
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"SIZE f.bin", "PASV", "RETR f.bin"}));
}

TEST(FtpClientWaitHook, TellsTheTransferAndItsBytesWhileDataPauses)
{
    ScriptedFtpPeer peer;
    peer.files()["slow.bin"] = std::string(3000, 's');
    peer.on("RETR", [](Session& s, const std::string&) {
        s.reply("150 Sending\r\n");
        s.sendData(std::string(1000, 's'));
        // The pause has to be long enough for the client to call its hook while it waits with
        // exactly 1000 of the 3000 bytes read.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        s.sendData(std::string(2000, 's'));
        s.closeData();
        s.reply("226 Done\r\n");
    });
    peer.start();
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    FtpClient client([&seen](const WaitStatus& status) {
        // The name is copied into a string of its own, so the record doesn't depend on the status
        // after the hook returns.
        seen.emplace_back(std::string(status.remoteName), status.bytesDone);
    });
    client.setTransferType(TransferType::Binary);
    client.connect(FtpServer{"127.0.0.1", peer.port(), "vendor", FtpTls::None}, "pw");
    MemoryTarget target;
    client.retrieve("slow.bin", target);
    client.disconnect();
    peer.finish();
    const std::pair<std::string, std::uint64_t> paused{"slow.bin", 1000};
    // How often the hook runs depends on timing, so the test asks only that the paused state was
    // among the calls, not for an exact list.
    EXPECT_NE(std::find(seen.begin(), seen.end(), paused), seen.end());
}

TEST_F(FtpClientPeerTest, PassiveAddressOfTheReplyIsNotTrusted)
{
    // The PASV reply names a host where no peer listens. The download can succeed only if the
    // client takes the port from the reply and connects to the host of the control connection.
    peer_.session().pasvAddress = "10,9,8,7";
    peer_.files()["a.txt"] = "A";
    connect();
    MemoryTarget target;
    client_.retrieve("a.txt", target);
    EXPECT_EQ(target.data, "A");
}

TEST_F(FtpClientPeerTest, ListingIsAPlainNlstInAsciiTypeFilteredHere)
{
    peer_.on("NLST", [](Session& s, const std::string& argument) {
        s.reply("150 Listing\r\n");
        // A server that expands masks Unix style would leave "noext" out.
        s.sendData(argument.empty() ? "b.txt\r\n.\r\n..\r\nsub/x.txt\r\nnoext\r\na.txt\r\n" : "b.txt\r\na.txt\r\n");
        s.closeData();
        s.reply("226 Done\r\n");
    });
    connect();
    // "noext" matches "*.*" although it has no dot, "." and ".." are dropped, and the server's
    // order is kept rather than sorted. Had the mask been sent along, the shorter answer without
    // "noext" and "sub/x.txt" would have come back.
    EXPECT_EQ(client_.listNames("*.*"), (Commands{"b.txt", "sub/x.txt", "noext", "a.txt"}));
    EXPECT_EQ(client_.listNames("*.txt"), (Commands{"b.txt", "sub/x.txt", "a.txt"}));
    // Each listing switches to ASCII and back to binary by itself, so a download that follows a
    // listing is still binary.
    EXPECT_EQ(commandsAfterLogIn(),
              (Commands{"TYPE A", "PASV", "NLST", "TYPE I", "TYPE A", "PASV", "NLST", "TYPE I"}));
}

TEST_F(FtpClientPeerTest, A450ListingIsEmptyAndOtherRefusalsRaise)
{
    int calls = 0;
    peer_.on("NLST", [&calls](Session& s, const std::string&) {
        // The first listing gets the 450, later ones the 530. Both come in place of a 150, so no
        // data follows and the client must not wait for it.
        s.reply(++calls == 1 ? "450 Empty\r\n" : "530 Not allowed\r\n");
    });
    connect();
    EXPECT_TRUE(client_.listNames("*.*").empty());
    EXPECT_THROW(client_.listNames("*.*"), FtpReplyError);
    // The binary type is restored after the refused listing too.
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"TYPE A", "PASV", "NLST", "TYPE I", "TYPE A", "PASV", "NLST", "TYPE I"}));
}

TEST_F(FtpClientPeerTest, RefusalWithTheDataConnectionLeftOpenIsNotWaitedFor)
{
    peer_.on("RETR", [](Session& s, const std::string&) {
        s.data(); // accepted, and never closed by the peer
        s.reply("550 Permission denied\r\n");
    });
    connect();
    MemoryTarget target;
    try {
        client_.retrieve("x", target);
        FAIL() << "retrieved";
    } catch (const FtpReplyError& error) {
        // The code and the text are kept apart: what() gives the server's words without the number
        // in front.
        EXPECT_EQ(error.code(), 550);
        EXPECT_STREQ(error.what(), "Permission denied");
    }
    EXPECT_TRUE(target.created);
    // A further command shows that the control connection is still in step. A reply left unread,
    // or a wait for the open data connection to end, would show up here.
    client_.changeDir("next");
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"SIZE x", "PASV", "RETR x", "CWD next"}));
}

TEST_F(FtpClientPeerTest, BrokenDataConnectionFailsTheFileAndKeepsTheControlInStep)
{
    // The file is far larger than the 1000 bytes the handler sends before it breaks off.
    peer_.files()["big"] = std::string(100000, 'x');
    peer_.on("RETR", [](Session& s, const std::string&) {
        s.reply("150 Sending\r\n");
        s.sendData(std::string(1000, 'x'));
        // A reset reaches the client as a read error, unlike closeData(), which looks like the
        // normal end of a file.
        s.resetData();
        s.reply("426 Connection closed; transfer aborted\r\n");
    });
    connect();
    MemoryTarget target;
    EXPECT_THROW(client_.retrieve("big", target), FtpError);
    EXPECT_FALSE(target.committed);
    // The 426 has to be read although the data connection has already failed. Left in the stream,
    // it would be taken as the answer to this CWD.
    client_.changeDir("next");
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"SIZE big", "PASV", "RETR big", "CWD next"}));
}

TEST_F(FtpClientPeerTest, ShortDataWithA226FailsOnTheSize)
{
    // The file has ten bytes and the handler sends five, closes normally and reports success. Only
    // the comparison with the size asked for beforehand can tell that the file is short.
    peer_.files()["f"] = "0123456789";
    peer_.on("RETR", [](Session& s, const std::string&) {
        s.reply("150 Sending\r\n");
        s.sendData("01234");
        s.closeData();
        s.reply("226 Done\r\n");
    });
    connect();
    MemoryTarget target;
    try {
        client_.retrieve("f", target);
        FAIL() << "retrieved";
    } catch (const FtpError& error) {
        EXPECT_STREQ(error.what(), "Incomplete transfer of \"f\": 5 of 10 bytes arrived.");
    }
    EXPECT_FALSE(target.committed);
}

TEST_F(FtpClientPeerTest, NamesAndDestinationsAreCheckedBeforeAnythingIsSent)
{
    connect();
    // The names hold a path, a drive letter, the parent directory, nothing at all, or a line break
    // that would start a second command on the control connection. Each is refused before the
    // target is created.
    for (const std::string hostile : {"../evil", "a/b", "C:x", "..", "", "x\r\nDELE y"}) {
        MemoryTarget target;
        EXPECT_THROW(client_.retrieve(hostile, target), FtpError) << hostile;
        EXPECT_FALSE(target.created) << hostile;
    }
    MemoryTarget existing;
    existing.existing = true;
    try {
        client_.retrieve("a.txt", existing);
        FAIL() << "retrieved";
    } catch (const FtpError& error) {
        EXPECT_STREQ(error.what(), "Destination file already exists.");
    }
    EXPECT_FALSE(existing.created);
    EXPECT_THROW(client_.deleteFile("a\r\nDELE b"), FtpError);
    // The length is given because a string built from the bare literal would end at the NUL and be
    // the valid name "a".
    EXPECT_THROW(client_.changeDir(std::string("a\0b", 3)), FtpError);
    // Not even a SIZE or PASV goes out for the refused calls.
    EXPECT_EQ(commandsAfterLogIn(), Commands{});
}

TEST_F(FtpClientPeerTest, RefusedDeleteCarriesTheReply)
{
    peer_.on("DELE", [](Session& s, const std::string&) { s.reply("550 Delete operation failed\r\n"); });
    connect();
    try {
        client_.deleteFile("f");
        FAIL() << "deleted";
    } catch (const FtpReplyError& error) {
        EXPECT_STREQ(error.what(), "Delete operation failed");
    }
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"DELE f"}));
}

TEST_F(FtpClientPeerTest, UploadStopsWhenTheServerRefusesMidway)
{
    peer_.on("STOR", [](Session& s, const std::string&) {
        s.reply("150 Ready\r\n");
        // The pause lets the upload get going, so the refusal arrives while the client is busy
        // sending.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s.reply("552 Quota exceeded\r\n"); // and the data is never read
    });
    connect();
    // 64 MiB is meant to be far more than the socket buffers hold. A small upload could be written
    // whole before the 552 came, and the client would never have to notice a reply while its
    // writes are stuck.
    StringSource source(std::string(64 * 1024 * 1024, 'u'));
    try {
        client_.store(source, "huge.zip");
        FAIL() << "stored";
    } catch (const FtpReplyError& error) {
        EXPECT_EQ(error.code(), 552);
    }
    client_.changeDir("next");
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"PASV", "STOR huge.zip", "CWD next"}));
}

TEST_F(FtpClientPeerTest, UploadSendsTheWholeStream)
{
    connect();
    StringSource source("contents");
    client_.store(source, "r.pdf");
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"PASV", "STOR r.pdf"}));
    // Looked at only after the session has been finished above, when the peer is done with the
    // upload.
    EXPECT_EQ(peer_.files()["r.pdf"], "contents");
}

// The features a server offers, as its FEAT tells them.
ScriptedFtpPeer::Handler features(std::string lines)
{
    // The lines are captured by value, as the handler runs long after this call. Each line passed
    // in starts with a space and ends with CRLF: " SIZE\r\n" gives "211-Features:", " SIZE" and
    // "211 End".
    return [lines](Session& s, const std::string&) { s.reply("211-Features:\r\n" + lines + "211 End\r\n"); };
}

// A file whose content the server tells a hash of, wrong or right.
TEST_F(FtpClientPeerTest, ADownloadIsCheckedByTheServersHash)
{
    const std::string md5OfPayload = "321c3cf486ed509164edec1e1981fec8"; // MD5 of "payload"
    for (const std::string& told : {md5OfPayload, std::string("00000000000000000000000000000000")}) {
        // Each round has its own peer and client, because a round ends with its session finished.
        ScriptedFtpPeer peer;
        peer.files()["f.bin"] = "payload";
        peer.on("FEAT", features(" SIZE\r\n XMD5\r\n"));
        peer.on("XMD5", [told](Session& s, const std::string&) { s.reply("250 " + told + "\r\n"); });
        peer.start();
        FtpClient client;
        client.setTransferType(TransferType::Binary);
        client.connect(FtpServer{"127.0.0.1", peer.port(), "vendor", FtpTls::None}, "pw");
        MemoryTarget target;
        if (told == md5OfPayload) {
            const RetrieveResult result = client.retrieve("f.bin", target);
            EXPECT_EQ(describe(result.check), "SIZE and MD5");
            EXPECT_TRUE(target.committed);
        } else {
            try {
                client.retrieve("f.bin", target);
                // Not FAIL(), which would return from the test and skip the disconnect and the
                // check of the commands below.
                ADD_FAILURE() << "a download of another content was taken";
            } catch (const FtpError& error) {
                EXPECT_NE(std::string(error.what()).find("differs between here and the server"), std::string::npos)
                    << error.what();
            }
            EXPECT_FALSE(target.committed);
            EXPECT_FALSE(target.keptNow); // wrong bytes are no beginning to resume
        }
        client.disconnect();
        const Commands sent = peer.finish();
        // The hash is asked for after the data has arrived, and the commands are the same whether
        // it matches or not. QUIT is part of the list here, as the range runs to the end.
        EXPECT_EQ(Commands(sent.begin() + 4, sent.end()), (Commands{"SIZE f.bin", "PASV", "RETR f.bin", "XMD5 f.bin", "QUIT"}));
    }
}

// A download cut midway keeps its bytes under the file's stamp; the next
// one, for the same size and time, asks for the rest only (REST), and the
// whole is checked.
TEST_F(FtpClientPeerTest, ACutDownloadResumesWhereItStopped)
{
    const std::string content = "0123456789abcdefghij";
    peer_.files()["big.bin"] = content;
    peer_.on("FEAT", features(" MDTM\r\n REST STREAM\r\n SIZE\r\n"));
    peer_.on("MDTM", [](Session& s, const std::string&) { s.reply("213 20261216070000\r\n"); });
    // Carries the offset from the REST handler to the RETR that follows it.
    std::size_t restAt = 0;
    int retrieves = 0;
    peer_.on("REST", [&restAt](Session& s, const std::string& offset) {
        restAt = std::stoul(offset);
        s.reply("350 Restarting\r\n");
    });
    peer_.on("RETR", [&](Session& s, const std::string& name) {
        s.reply("150 Sending\r\n");
        if (++retrieves == 1) {
            // The first try gets 12 of the 20 bytes.
            s.sendData(s.files()[name].substr(0, 12));
            s.closeData();
            // The bytes are read before the refusal comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            s.reply("426 Connection lost\r\n");
            return;
        }
        // The offset counts for one RETR only, so it is reset as it is used. The second download
        // gets the 8 bytes from offset 12, the third the whole file again.
        s.sendData(s.files()[name].substr(std::exchange(restAt, 0)));
        s.closeData();
        s.reply("226 Done\r\n");
    });
    connect();
    MemoryTarget first;
    EXPECT_THROW(client_.retrieve("big.bin", first), FtpError);
    EXPECT_TRUE(first.keptNow);
    EXPECT_EQ(first.data, content.substr(0, 12));
    ASSERT_TRUE(first.stamp.has_value());
    EXPECT_EQ(first.stamp->modified, "20261216070000");

    MemoryTarget second;
    // The kept part is handed over by hand, as each MemoryTarget stands alone: the size and time
    // of the first try, with its 12 bytes.
    second.kept = {{first.stamp->size, first.stamp->modified}, first.data};
    const RetrieveResult result = client_.retrieve("big.bin", second);
    EXPECT_EQ(second.data, content);
    EXPECT_EQ(result.resumedFrom, first.data.size());
    // The byte count is that of the whole file, 12 kept and 8 fetched, not just what this call
    // transferred.
    EXPECT_EQ(result.bytes, content.size());
    EXPECT_TRUE(second.committed);
    // Another time on the server: the kept part is not taken.
    MemoryTarget changed;
    // The size agrees and only the time differs, so it is the time alone that rules this part out.
    changed.kept = {{content.size(), "20250101000000"}, "stale"};
    client_.retrieve("big.bin", changed);
    EXPECT_EQ(changed.data, content);
    const Commands sent = commandsAfterLogIn();
    // Three downloads, one REST: the first had nothing kept and the third had a part of another
    // time.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "REST " + std::to_string(first.data.size())), 1);
}

TEST_F(FtpClientPeerTest, ARefusedRestStartsOver)
{
    peer_.files()["f.bin"] = "whole file";
    peer_.on("FEAT", features(" MDTM\r\n REST STREAM\r\n"));
    peer_.on("MDTM", [](Session& s, const std::string&) { s.reply("213 20261216070000\r\n"); });
    peer_.on("REST", [](Session& s, const std::string&) { s.reply("502 No restarts here\r\n"); });
    connect();
    MemoryTarget target;
    // Size and time both match the server's file, so the five kept bytes qualify for a resume.
    // After the 502 they have to be dropped, or the result would be "wholewhole file".
    target.kept = {{10, "20261216070000"}, "whole"};
    const RetrieveResult result = client_.retrieve("f.bin", target);
    EXPECT_EQ(target.data, "whole file");
    EXPECT_EQ(result.resumedFrom, 0u);
}

TEST_F(FtpClientPeerTest, RenameTellsWhichHalfWasRefused)
{
    peer_.on("RNFR", [](Session& s, const std::string& name) {
        s.reply(name == "gone" ? "550 No such file\r\n" : "350 Ready\r\n");
    });
    peer_.on("RNTO", [](Session& s, const std::string& name) {
        s.reply(name == "taken" ? "553 File exists\r\n" : "250 Renamed\r\n");
    });
    connect();
    client_.rename("a", "b");
    // The tuples deduce to pointers to char, so literals of different lengths still give one type,
    // as the braced list needs.
    for (const auto& [from, to, refused] : {std::tuple{"gone", "b", "RNFR"}, std::tuple{"a", "taken", "RNTO"}}) {
        try {
            client_.rename(from, to);
            ADD_FAILURE() << "renamed " << from << " to " << to;
        } catch (const FtpReplyError& error) {
            EXPECT_EQ(error.command(), refused);
        }
    }
    // A refused RNFR ends the rename: no RNTO follows "RNFR gone".
    EXPECT_EQ(commandsAfterLogIn(), (Commands{"RNFR a", "RNTO b", "RNFR gone", "RNFR a", "RNTO taken"}));
}

#if QVN_FTPS
// Regression: a refused AUTH TLS said only the server's words.
TEST_F(FtpClientPeerTest, ARefusedTlsSaysSo)
{
    peer_.on("AUTH", [](Session& s, const std::string&) { s.reply("534 Policy requires plain FTP\r\n"); });
    peer_.start();
    try {
        // The fixture's connect() asks for no TLS, so the test connects by itself. The refusal
        // fails the connect instead of going on in plain text, and the message puts the failed
        // step before the server's words.
        client_.connect(FtpServer{"127.0.0.1", peer_.port(), "vendor", FtpTls::Explicit}, "pw");
        ADD_FAILURE() << "connected";
    } catch (const FtpReplyError& error) {
        EXPECT_STREQ(error.what(), "The server refused TLS (AUTH TLS): Policy requires plain FTP");
    }
}
#endif

TEST_F(FtpClientPeerTest, ServerClosingTheControlConnectionDisconnects)
{
    peer_.on("CWD", [](Session& s, const std::string&) {
        s.reply("421 Service closing\r\n");
        // Thrown out of the handler to end the session right after the 421 is sent.
        throw boost::system::system_error(boost::asio::error::eof); // the peer hangs up
    });
    connect();
    // The first call still gets the 421 as its reply. The second finds the connection gone and
    // raises the other error type, so a caller can tell a refusal from a lost connection.
    EXPECT_THROW(client_.changeDir("x"), FtpReplyError);
    EXPECT_THROW(client_.changeDir("y"), FtpConnectionError);
    EXPECT_FALSE(client_.connected());
}

} // namespace
} // namespace qvn::net

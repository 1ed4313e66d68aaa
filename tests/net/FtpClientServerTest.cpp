// The client against a real FTP server.
#include "net/FtpClient.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/FtpError.h"
#include "net/MemoryStreams.h"
#include "support/FtpServerProcess.h"
#include "support/TempDrive.h"

namespace qvn::net {
namespace {

namespace fs = std::filesystem;
using test::FtpServerProcess;
using test::MemoryTarget;
using test::StringSource;
using test::TempDrive;

// Bytes that an ASCII-type transfer would change.
const std::string BinaryContent = std::string("line\nother\r\nbare\r\0end\x80\xff", 22);

// Binary mode keeps line ends and control bytes as they are on disk, so the comparison covers each
// stored byte. A file that cannot be opened gives an empty string, not an exception.
std::string readHostFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets its own server process over its own temporary root. The constructor adds
// qvn/for_download, which the transfer tests enter, while the folder qvn itself also serves as the
// name that cannot be retrieved.
class FtpClientServerTest : public ::testing::Test {
protected:
    FtpClientServerTest() : root_(dir_.root()), server_(options(root_))
    {
        fs::create_directories(root_ / "qvn" / "for_download");
    }

    static FtpServerProcess::Options options(const fs::path& root)
    {
        FtpServerProcess::Options options;
        options.root = root.string();
        return options;
    }

    // Only the user and the address go in here; the password is passed to connect() on its own, so
    // a test can pair the same account with a wrong one.
    FtpServer account(std::string user = "qvn") const
    {
        return FtpServer{"127.0.0.1", server_.port(), std::move(user), FtpTls::None};
    }

    void put(const std::string& relative, const std::string& content) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete on disk before the client asks for it. The parent folder must exist already.
        std::ofstream(root_ / relative, std::ios::binary) << content;
    }

    // The order of these three members matters: root_ is taken from dir_, and server_ is started
    // with root_. Destruction runs the other way, so the server goes before the folder it serves.
    TempDrive dir_;
    fs::path root_;
    FtpServerProcess server_;
};

// One session runs the full cycle, and the steps depend on each other: the stored file is what the
// listing finds, what retrieve() reads back and what deleteFile() removes. The disk is checked
// beside the client's own answers, so an error made alike in both directions would still show.
TEST_F(FtpClientServerTest, StoresListsRetrievesAndDeletesInBinaryType)
{
    FtpClient client;
    client.setTransferType(TransferType::Binary);
    client.connect(account(), "s3cret");
    ASSERT_TRUE(client.connected());
    client.changeDir("qvn/for_download");

    StringSource source(BinaryContent);
    EXPECT_EQ(client.store(source, "report.pdf").bytes, BinaryContent.size());
    EXPECT_EQ(readHostFile(root_ / "qvn" / "for_download" / "report.pdf"), BinaryContent);

    // The server refuses the wildcard mask; the listing comes all the same,
    // and the binary type is back in force after it.
    EXPECT_EQ(client.listNames("*.*"), std::vector<std::string>{"report.pdf"});
    MemoryTarget target;
    client.retrieve("report.pdf", target);
    EXPECT_EQ(target.data, BinaryContent);
    EXPECT_TRUE(target.committed);

    client.deleteFile("report.pdf");
    EXPECT_FALSE(fs::exists(root_ / "qvn" / "for_download" / "report.pdf"));
    // An empty folder must give an empty list, not an exception, even if the server answers such a
    // listing with an error reply.
    EXPECT_TRUE(client.listNames("*.*").empty());
    client.disconnect();
    EXPECT_FALSE(client.connected());
    client.disconnect(); // nothing to do on a closed connection
}

TEST_F(FtpClientServerTest, LargeFileRoundTripStreams)
{
    // This is 8388731 bytes; the odd 123 at the end makes the last block a partial one for any
    // power-of-two buffer size above one byte.
    std::string big(8 * 1024 * 1024 + 123, '\0');
    // The bytes start 0, 16, 32, 49 and the pattern repeats only after 2048 positions, so bytes
    // lost or shifted by less than that change the content.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) >> 3);
    put("qvn/for_download/big.bin", big);
    // The hook holds this by reference, so it must outlive the client. It keeps the highest count
    // over both transfers, not the latest one.
    std::uint64_t lastBytes = 0;
    FtpClient client([&](const WaitStatus& status) { lastBytes = std::max(lastBytes, status.bytesDone); });
    client.setTransferType(TransferType::Binary);
    client.connect(account(), "s3cret");
    client.changeDir("qvn/for_download");
    MemoryTarget target;
    client.retrieve("big.bin", target);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 8 MiB each.
    EXPECT_TRUE(target.data == big);
    StringSource source(big);
    client.store(source, "copy.bin");
    EXPECT_TRUE(readHostFile(root_ / "qvn" / "for_download" / "copy.bin") == big);
    // Both transfers have the same size, so one bound serves for both: progress may never claim
    // more bytes than the file holds.
    EXPECT_LE(lastBytes, big.size());
}

TEST_F(FtpClientServerTest, RejectedLogInIsTheServersReplyAfterItsDelay)
{
    int hookCalls = 0;
    FtpClient client([&](const WaitStatus&) { ++hookCalls; });
    // EXPECT_THROW would check only the type; the code and text are needed too, so the exception
    // is caught by hand. FAIL() leaves the test at once if no exception comes.
    try {
        client.connect(account(), "wrong");
        FAIL() << "log-in accepted";
    } catch (const FtpReplyError& error) {
        EXPECT_EQ(error.code(), 530);
        EXPECT_NE(std::string(error.what()).find("Authentication failed"), std::string::npos) << error.what();
        // The password given above is the word searched for here: the error text must not repeat
        // it.
        EXPECT_EQ(std::string(error.what()).find("wrong"), std::string::npos);
    }
    EXPECT_FALSE(client.connected());
    // The server answers a failed log-in only after seconds: the hook ran.
    EXPECT_GT(hookCalls, 0);
}

// The wrong password brings the wait during which the hook is called. Stop has no base class, so
// it gets past handlers for std::exception, and it must reach the caller unchanged with the
// connection already closed.
TEST_F(FtpClientServerTest, AHookThatRaisesDropsTheConnection)
{
    struct Stop {};
    FtpClient client([](const WaitStatus&) { throw Stop{}; });
    EXPECT_THROW(client.connect(account(), "wrong"), Stop);
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientServerTest, RefusedCommandsCarryTheReplyText)
{
    FtpClient client;
    client.connect(account(), "s3cret");
    try {
        client.changeDir("missing");
        FAIL() << "CWD accepted";
    } catch (const FtpReplyError& error) {
        EXPECT_EQ(error.code(), 550);
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos) << error.what();
    }
    // The client calls create() on the target before the server's refusal ends the transfer, so
    // created is true for a missing file. What tells a finished download from a failed one is
    // committed.
    MemoryTarget target;
    EXPECT_THROW(client.retrieve("missing.txt", target), FtpReplyError);
    EXPECT_TRUE(target.created);
    EXPECT_FALSE(target.committed);
    EXPECT_THROW(client.deleteFile("missing.txt"), FtpReplyError);
    // Three refusals in a row leave the session open: an FtpReplyError concerns one command, not
    // the connection.
    EXPECT_TRUE(client.connected());
}

TEST_F(FtpClientServerTest, AFolderCannotBeRetrieved)
{
    FtpClient client;
    client.setTransferType(TransferType::Binary);
    client.connect(account(), "s3cret");
    MemoryTarget target;
    EXPECT_THROW(client.retrieve("qvn", target), FtpReplyError);
    EXPECT_TRUE(target.created);
    EXPECT_TRUE(target.data.empty());
}

TEST(FtpClientConnection, RefusedConnectionCarriesTheSystemsMessage)
{
    boost::asio::io_context context;
    // Port 0 lets the system pick a free port. It has to be read while the acceptor is open, and
    // closing the acceptor then leaves a port on which nothing listens.
    boost::asio::ip::tcp::acceptor closed(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = closed.local_endpoint().port();
    closed.close();
    FtpClient client;
    try {
        client.connect(FtpServer{"127.0.0.1", port, "qvn", FtpTls::None}, "x");
        FAIL() << "connected";
    } catch (const FtpConnectionError& error) {
        // The system's own code and text ("Connection refused" on Linux),
        // with the host and port (regression: they were not named).
        EXPECT_EQ(error.systemCode(), boost::asio::error::connection_refused);
        EXPECT_EQ(error.what(), "Cannot connect to 127.0.0.1:" + std::to_string(port) + ": " +
                                    boost::system::system_category().message(boost::asio::error::connection_refused));
    }
    EXPECT_FALSE(client.connected());
}

// Without a connection there is no server reply to report, so the error is an FtpConnectionError
// and not an FtpReplyError.
TEST(FtpClientConnection, CallsWithoutAConnectionRaiseFtpErrors)
{
    FtpClient client;
    EXPECT_THROW(client.changeDir("qvn"), FtpConnectionError);
    EXPECT_FALSE(client.connected());
}

} // namespace
} // namespace qvn::net

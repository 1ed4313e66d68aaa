#include <gtest/gtest.h>

#include "http/HttpClient.h"
#include "support/PeerScripts.h"
#include "support/ServerProcess.h"
#include "support/TempDrive.h"

namespace qvn::http {
namespace {

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
    {
        test::TempDrive::writeFile(temp.root() + "/www/qzver.txt", "7.2.1\r\nsecond line\r\n");
        test::TempDrive::writeFile(temp.root() + "/www/empty.txt", "");
        std::string binary;
        // 7 shares no factor with 256, so each run of 256 bytes holds every byte value once, zeros
        // and line ends included.
        for (int i = 0; i < 300000; ++i)
            binary += static_cast<char>(i * 7 % 256);
        test::TempDrive::writeFile(temp.root() + "/www/static/a.zip", binary);
        server = std::make_unique<test::ServerProcess>(std::vector<std::string>{
            "/usr/bin/python3", test::testSupportDir() + "/http_server.py", test::peerPath(temp.root() + "/www")});
        host = "127.0.0.1:" + std::to_string(server->port());
    }

    test::TempDrive temp;
    // Declared after temp and so destroyed before it: the server is gone before its folder is.
    std::unique_ptr<test::ServerProcess> server;
    std::string host;
};

TEST_F(HttpClientTest, BodiesArriveAsSent)
{
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"/qzver.txt", "7.2.1\r\nsecond line\r\n"},
        {"/empty.txt", ""},
        {"/chunked", "chunk one\nchunk two\n"},
        {"/until-close", "read to the close\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpGet(host, c.path), c.body) << c.path;
    EXPECT_EQ(httpGet(host, "/static/a.zip"), test::TempDrive::readFile(temp.root() + "/www/static/a.zip"));
}

TEST_F(HttpClientTest, NonSuccessRepliesRaiseTheirStatusLine)
{
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"/missing.txt", "HTTP/1.1 404 File not found"},
        {"/redirect", "HTTP/1.1 302 Found"},
    };
    for (const auto& c : cases) {
        try {
            httpGet(host, c.path);
            // Reached only when httpGet returns; it records the failure without ending the loop,
            // so the other row still runs.
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const HttpError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(HttpClientTest, BrokenAndRefusedConnectionsRaise)
{
    EXPECT_THROW(httpGet(host, "/broken"), HttpError);
    server.reset(); // nobody listens on the port any more
    // The host text still holds the old port, and the path is one that was served before, so only
    // the lost server can fail it.
    EXPECT_THROW(httpGet(host, "/qzver.txt"), HttpError);
}

} // namespace
} // namespace qvn::http

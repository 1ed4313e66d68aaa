// Explicit FTPS against a real server, with the certificate checked.
#include "net/FtpClient.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// A server whose certificate names subjectAltName, and a CA file that trusts
// it (the certificate is its own issuer), installed as the system's CAs.
class FtpClientTlsTest : public ::testing::Test {
protected:
    // Call this first in a test: account() dereferences server_, which is null until then. It
    // returns void because ASSERT_EQ can only be used in such a function.
    void startServer(const std::string& subjectAltName)
    {
        // The served folder is a subfolder, so the key and certificate beside it stay out of the
        // listings, and a fresh server shows an empty root.
        fs::create_directory(dir_ / "root");
        // The common name is no host name; the address or name to match is given by subjectAltName
        // alone. With -nodes the key has no passphrase, so the server can load it unattended.
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=qvn-test"
                                    " -addext subjectAltName=" + subjectAltName +
                                    " -keyout " + (dir_ / "key.pem").string() + " -out " +
                                    (dir_ / "cert.pem").string() + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ::setenv("SSL_CERT_FILE", (dir_ / "cert.pem").c_str(), 1);
        FtpServerProcess::Options options;
        options.root = (dir_ / "root").string();
        options.certFile = (dir_ / "cert.pem").string();
        options.keyFile = (dir_ / "key.pem").string();
        server_ = std::make_unique<FtpServerProcess>(options);
    }
    // The variable belongs to the whole process and would carry over into later tests, so it is
    // removed here. The server is stopped before temp_ goes, as its root and key files lie in
    // there.
    ~FtpClientTlsTest() override
    {
        server_.reset();
        ::unsetenv("SSL_CERT_FILE");
    }

    FtpServer account(FtpTls tls) const { return FtpServer{"127.0.0.1", server_->port(), "qvn", tls}; }

    TempDrive temp_;
    const fs::path dir_{temp_.root()};
    std::unique_ptr<FtpServerProcess> server_;
};

// The store, the listing and the retrieval each need a data connection, so TLS is exercised there
// in both directions as well as on the control connection.
TEST_F(FtpClientTlsTest, TransfersRunProtected)
{
    startServer("IP:127.0.0.1");
    FtpClient client;
    client.setTransferType(TransferType::Binary);
    client.connect(account(FtpTls::Explicit), "s3cret");
    // These 3145735 bytes take many reads and writes, and the size on disk shows whether the end
    // of the upload was cut off.
    const std::string content(3 * 1024 * 1024 + 7, 'z');
    StringSource source(content);
    client.store(source, "up.bin");
    EXPECT_EQ(fs::file_size(dir_ / "root" / "up.bin"), content.size());
    EXPECT_EQ(client.listNames("*.*"), std::vector<std::string>{"up.bin"});
    MemoryTarget target;
    client.retrieve("up.bin", target);
    EXPECT_TRUE(target.data == content);
    client.deleteFile("up.bin");
    client.disconnect();
}

TEST_F(FtpClientTlsTest, ACertificateForAnotherHostIsRefused)
{
    // The certificate is still in the CA file here, so only the name differs from the test that
    // connects, and the refusal comes from the host check.
    startServer("DNS:elsewhere.test");
    FtpClient client;
    EXPECT_THROW(client.connect(account(FtpTls::Explicit), "s3cret"), FtpConnectionError);
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTlsTest, AnUntrustedCertificateIsRefused)
{
    // The name matches this time. The CA path is replaced after startServer(), which sets it
    // itself, and before connect(), so that no issuer can be found.
    startServer("IP:127.0.0.1");
    ::setenv("SSL_CERT_FILE", "/nonexistent/ca.pem", 1);
    FtpClient client;
    EXPECT_THROW(client.connect(account(FtpTls::Explicit), "s3cret"), FtpConnectionError);
}

} // namespace
} // namespace qvn::net

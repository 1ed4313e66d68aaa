/*
 * Checks how the [Connection] settings become the options of an FTP connection. Each test hands
 * ini text to optionsOf, which parses it and converts the result, so no file is read and no server
 * is needed. Entries left out take defaults, while malformed or empty ones throw an error that
 * names the entry.
 */
#include "app/FtpConnection.h"

#include <gtest/gtest.h>

namespace qvn::app {
namespace {

// The path only labels the settings, since the text comes from the argument. A refusal by the
// parser or by the conversion reaches the test alike.
transfer::FtpConnectionOptions optionsOf(const std::string& ini)
{
    return ftpConnectionOptions(settings::Settings::parse(ini, "/etc/qvnlink.ini").connection);
}

TEST(FtpConnectionOptions, PortAndTlsWithTheirDefaults)
{
    EXPECT_EQ(optionsOf("").port, 21);
    EXPECT_EQ(optionsOf("").tls, net::FtpTls::None);
    EXPECT_EQ(optionsOf("[Connection]\nFtpPort = 2121\n").port, 2121);
    EXPECT_EQ(optionsOf("[Connection]\nFtpTls = none\n").tls, net::FtpTls::None);
}

// A build without a TLS library (Windows) refuses FTPS when it reads the
// settings, before any connection, and says why.
TEST(FtpConnectionOptions, ExplicitTlsWhereTheBuildSpeaksIt)
{
    const std::string ini = "[Connection]\nFtpTls = Explicit\n";
    // An ordinary if on a build constant, so both branches must compile in every build.
    if (QVN_FTPS) {
        EXPECT_EQ(optionsOf(ini).tls, net::FtpTls::Explicit);
        return;
    }
    try {
        optionsOf(ini);
        ADD_FAILURE() << "FTPS accepted without a TLS library";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("no TLS library"), std::string::npos) << error.what();
    }
}

TEST(FtpConnectionOptions, TimeOutsWithTheirDefaults)
{
    EXPECT_EQ(optionsOf("").timeouts.connect, std::chrono::seconds(30));
    EXPECT_EQ(optionsOf("").timeouts.idle, std::chrono::seconds(120));
    // Zero is a valid idle limit, while the table below refuses -1.
    const auto set = optionsOf("[Connection]\nConnectTimeout = 5\nIdleTimeout = 0\n");
    EXPECT_EQ(set.timeouts.connect, std::chrono::seconds(5));
    EXPECT_EQ(set.timeouts.idle, std::chrono::seconds(0)); // wait without limit
}

// Regression: an empty "FtpPort =" quietly meant port 21.
TEST(FtpConnectionOptions, MalformedValuesAreRefused)
{
    // An entry that is present but empty is refused; only an absent one takes the default. 70000
    // is above 65535, the highest TCP port.
    const struct {
        const char* ini;
        const char* setting;
    } cases[] = {{"[Connection]\nFtpPort = 0\n", "[Connection] FtpPort"},
                 {"[Connection]\nFtpPort = 70000\n", "[Connection] FtpPort"},
                 {"[Connection]\nFtpPort = ftp\n", "[Connection] FtpPort"},
                 {"[Connection]\nFtpTls = implicit\n", "[Connection] FtpTls"},
                 {"[Connection]\nIdleTimeout = -1\n", "[Connection] IdleTimeout"},
                 {"[Connection]\nConnectTimeout = soon\n", "[Connection] ConnectTimeout"},
                 {"[Connection]\nFtpPort =\n", "[Connection] FtpPort"},
                 {"[Connection]\nIdleTimeout = \n", "[Connection] IdleTimeout"},
                 {"[Connection]\nFtpTls =\n", "[Connection] FtpTls"}};
    for (const auto& c : cases) {
        try {
            optionsOf(c.ini);
            ADD_FAILURE() << "accepted " << c.ini;
        } catch (const settings::SettingsError& error) {
            EXPECT_EQ(error.entry(), c.setting);
            // rfind with position 0 tests for a prefix, so the rest of the message may vary.
            EXPECT_EQ(std::string(error.what()).rfind("The setting " + std::string(c.setting), 0), 0u) << error.what();
        }
    }
}

} // namespace
} // namespace qvn::app

/*
 * Parses small INI texts into settings and checks the FTP port and TLS mode derived from them,
 * including defaults and refusals.
 */
#include "transfer/FtpConnectionOptions.h"

#include <gtest/gtest.h>

namespace qvn::transfer {
namespace {

FtpConnectionOptions optionsOf(const std::string& ini)
{
    return ftpConnectionOptions(settings::Settings::parse(ini, "/etc/qvnlink.ini"));
}

TEST(FtpConnectionOptions, PortAndTlsWithTheirDefaults)
{
    EXPECT_EQ(optionsOf("").port, 21);
    EXPECT_EQ(optionsOf("").tls, net::FtpTls::None);
    const auto set = optionsOf("[Connection]\nFtpPort = 2121\nFtpTls = Explicit\n");
    EXPECT_EQ(set.port, 2121);
    EXPECT_EQ(set.tls, net::FtpTls::Explicit);
    // None is also the default, so this line shows that the lower-case spelling is accepted and
    // not refused.
    EXPECT_EQ(optionsOf("[Connection]\nFtpTls = none\n").tls, net::FtpTls::None);
}

TEST(FtpConnectionOptions, MalformedValuesAreRefused)
{
    // The ports lie just below and well above the range 1 to 65535, or are no number; the last
    // text names an unsupported TLS mode.
    for (const std::string ini : {"[Connection]\nFtpPort = 0\n", "[Connection]\nFtpPort = 70000\n",
                                  "[Connection]\nFtpPort = ftp\n", "[Connection]\nFtpTls = implicit\n"})
        EXPECT_THROW(optionsOf(ini), settings::SettingsError) << ini;
}

} // namespace
} // namespace qvn::transfer

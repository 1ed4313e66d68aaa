#include "transfer/FtpConnectionOptions.h"

namespace qvn::transfer {

FtpConnectionOptions ftpConnectionOptions(const settings::Settings& settings)
{
    FtpConnectionOptions options;
    const std::int32_t port = settings.integer("Connection", "FtpPort", 21);
    if (port < 1 || port > 65535)
        throw settings::SettingsError("The setting [Connection] FtpPort must lie between 1 and 65535 in " +
                                          settings.path() + ".",
                                      0, "[Connection] FtpPort");
    options.port = static_cast<std::uint16_t>(port);
    if (const auto tls = settings.find("Connection", "FtpTls")) {
        const auto parsed = net::parseFtpTls(*tls);
        if (!parsed)
            throw settings::SettingsError("The setting [Connection] FtpTls must be none or explicit in " +
                                              settings.path() + ".",
                                          0, "[Connection] FtpTls");
        options.tls = *parsed;
    }
    return options;
}

} // namespace qvn::transfer

/*
 * Reads the [Connection] settings into FtpConnectionOptions and raises SettingsError for a value
 * it cannot use. A missing key gives its default, while integerSetting() refuses a number's key
 * that has no value. The timeouts also pass through seconds(), which adds the lower bound. The log
 * path comes from defaultTransferLogPath(), not from the settings.
 */
#include "transfer/FtpConnectionOptions.h"

#include "transfer/TransferLog.h"

namespace qvn::transfer {

namespace {

// A key that is there with no value is a bad value, not a missing one.
std::int32_t integerSetting(const settings::Settings& settings, const std::string& key, std::int32_t fallback)
{
    if (const auto value = settings.find("Connection", key); value && value->empty())
        throw settings::SettingsError("The setting [Connection] " + key + " is empty in " + settings.path() + ".", 0,
                                      "[Connection] " + key);
    return settings.integer("Connection", key, fallback);
}

std::chrono::seconds seconds(const settings::Settings& settings, const std::string& key, std::int32_t fallback)
{
    const std::int32_t value = integerSetting(settings, key, fallback);
    // Zero passes; only negative numbers are refused.
    if (value < 0)
        throw settings::SettingsError("The setting [Connection] " + key + " must be 0 or more seconds in " +
                                          settings.path() + ".",
                                      0, "[Connection] " + key);
    return std::chrono::seconds(value);
}

} // namespace

FtpConnectionOptions ftpConnectionOptions(const settings::Settings& settings)
{
    FtpConnectionOptions options;
    const std::int32_t port = integerSetting(settings, "FtpPort", 21);
    // Tested as a 32-bit number before the cast below, which would turn 65536 into port 0.
    if (port < 1 || port > 65535)
        throw settings::SettingsError("The setting [Connection] FtpPort must lie between 1 and 65535 in " +
                                          settings.path() + ".",
                                      0, "[Connection] FtpPort");
    options.port = static_cast<std::uint16_t>(port);
    // Without the key, options.tls keeps the None of its declaration.
    if (const auto tls = settings.find("Connection", "FtpTls")) {
        const auto parsed = net::parseFtpTls(*tls);
        if (!parsed)
            throw settings::SettingsError("The setting [Connection] FtpTls must be none or explicit in " +
                                              settings.path() + ".",
                                          0, "[Connection] FtpTls");
        // Asking for explicit TLS where FtpsAvailable is false is an error, not a quiet fall back
        // to a connection without it.
        if (*parsed == net::FtpTls::Explicit && !net::FtpsAvailable)
            throw settings::SettingsError(std::string(net::FtpsMissing), 0, "[Connection] FtpTls");
        options.tls = *parsed;
    }
    options.timeouts.connect = seconds(settings, "ConnectTimeout", 30);
    options.timeouts.idle = seconds(settings, "IdleTimeout", 120);
    options.logPath = defaultTransferLogPath();
    return options;
}

} // namespace qvn::transfer

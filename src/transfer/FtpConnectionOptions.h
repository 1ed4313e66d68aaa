#pragma once

#include <cstdint>
#include <string>

#include "net/EventLoop.h"
#include "net/FtpSettings.h"
#include "settings/Settings.h"

namespace qvn::transfer {

// How the transfers reach an FTP server besides host and account, and where
// they log.
struct FtpConnectionOptions {
    std::uint16_t port = 21;
    net::FtpTls tls = net::FtpTls::None;
    net::Timeouts timeouts = {};
    std::string logPath = {}; // host path of the transfer log; empty: no log
};

// [Connection] FtpPort (1 to 65535, default 21), FtpTls ("none", the
// default, or "explicit"), ConnectTimeout (seconds, default 30) and
// IdleTimeout (seconds without a byte or a reply, default 120; 0 waits
// without limit for both); the transfer log at its default place. A
// malformed value raises SettingsError naming the setting.
FtpConnectionOptions ftpConnectionOptions(const settings::Settings& settings);

} // namespace qvn::transfer

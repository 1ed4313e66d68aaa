#pragma once

#include <cstdint>

#include "net/FtpSettings.h"
#include "settings/Settings.h"

namespace qvn::transfer {

// How the transfers reach an FTP server besides host and account.
struct FtpConnectionOptions {
    std::uint16_t port = 21;
    net::FtpTls tls = net::FtpTls::None;
};

// [Connection] FtpPort (1 to 65535, default 21) and FtpTls ("none", the
// default, or "explicit"). A malformed value raises SettingsError.
FtpConnectionOptions ftpConnectionOptions(const settings::Settings& settings);

} // namespace qvn::transfer

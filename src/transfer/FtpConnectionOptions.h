#pragma once

#include <cstdint>
#include <string>

#include "net/EventLoop.h"
#include "net/FtpSettings.h"

namespace qvn::transfer {

// How the transfers reach an FTP server besides host and account, and where
// they log.
struct FtpConnectionOptions {
    std::uint16_t port = 21;
    net::FtpTls tls = net::FtpTls::None;
    net::Timeouts timeouts = {};
    std::string logPath = {}; // host path of the transfer log; empty: no log
};

} // namespace qvn::transfer

#pragma once

#include "settings/Settings.h"
#include "transfer/FtpConnectionOptions.h"

namespace qvn::app {

// The FTP transfers' connection options from the [Connection] settings, with
// the transfer log at its default place. Raises the SettingsError of a
// malformed value, and refuses FtpTls = explicit where this build has no TLS
// library, before any connection.
transfer::FtpConnectionOptions ftpConnectionOptions(const settings::ConnectionSection& connection);

} // namespace qvn::app

/*
 * Turns the connection settings into the options object that FTP transfers are built from, reading
 * each setting once through its dereference.
 */
#include "app/FtpConnection.h"

#include "net/FtpSettings.h"
#include "transfer/TransferLog.h"

namespace qvn::app {

transfer::FtpConnectionOptions ftpConnectionOptions(const settings::ConnectionSection& connection)
{
    transfer::FtpConnectionOptions options;
    options.port = *connection.port;
    // With explicitTls off, options.tls keeps its default and the library check is not reached.
    if (*connection.explicitTls) {
        if (!net::FtpsAvailable)
            throw settings::SettingsError(std::string(net::FtpsMissing), 0, "[Connection] FtpTls");
        options.tls = net::FtpTls::Explicit;
    }
    options.timeouts.connect = *connection.connectTimeout;
    options.timeouts.idle = *connection.idleTimeout;
    options.logPath = transfer::defaultTransferLogPath();
    return options;
}

} // namespace qvn::app

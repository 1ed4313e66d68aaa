#pragma once

#include <string>
#include <string_view>

namespace qvn::transfer {

// The transfer log: one line per event of every send and fetch (the start,
// each STOR, RETR and DELE with its name, bytes, how the size was checked,
// the result and the reason, the end), so that an operator can find where a
// file went. Lines are appended whole to a private file; passwords never
// reach it. Failures to log never fail a transfer.
class TransferLog {
public:
    // Logs into the file at a host path (its folder made when missing); an
    // empty path logs nothing.
    explicit TransferLog(std::string hostPath) : path_(std::move(hostPath)) {}

    // The operation and server every following line names: "fetch
    // ftp.example:21".
    void setContext(std::string context) { context_ = std::move(context); }
    void write(std::string_view event) const;

private:
    std::string path_;
    std::string context_;
};

// $XDG_STATE_HOME/qvnlink/transfer.log, else ~/.local/state/qvnlink/transfer.log;
// empty when neither variable is set.
std::string defaultTransferLogPath();

// A remote or local name as a log line or a message can carry it: control
// characters become "?", quoted.
std::string quotedName(std::string_view name);

} // namespace qvn::transfer

#pragma once

#include <string>
#include <string_view>

namespace qvn::transfer {

// The transfer log: one line per event of every send and fetch (the start,
// each STOR, RETR and DELE with its name, bytes, how the size was checked,
// the result and the reason, the end), so that an operator can find where a
// file went. Each operation is a run with an id of its own that all its lines
// carry, so that two runs at once can be told apart. Lines are appended whole
// to a private file; secrets in use are masked. Failures to log never fail a
// transfer.
class TransferLog {
public:
    // Logs into the file at a host path (its folder made when missing); an
    // empty path logs nothing.
    explicit TransferLog(std::string hostPath) : path_(std::move(hostPath)) {}

    // Starts a run with a new id: every following line carries the id and
    // names the operation and server ("fetch ftp.example:21").
    void beginRun(const std::string& context);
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

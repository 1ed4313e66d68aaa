#pragma once

#include <functional>
#include <string>

#include "net/FtpClient.h"
#include "net/FtpError.h"
#include "platform/File.h"
#include "transfer/TransferLog.h"

namespace qvn::transfer {

// How an upload ended on the server.
struct UploadResult {
    net::ContentCheck check; // how the stored copy was checked
    // false: the server renames nothing, so the file went up under its name.
    bool viaTemporaryName = true;
};

// Stores one local file in the client's current remote folder so that no one
// on the server ever sees a part of it under its real name: it goes up under
// a temporary name ("~qvn<hex>.tmp"), is checked there (its size, and its
// content hash where the server tells one), and only then renamed to its
// name, so that an earlier copy of that name is replaced only by a complete
// new one. A server that refuses to rename onto an existing name has the old
// name removed first and the rename made at once. A server that refuses the
// rename altogether gets the file once more under its name, as the log says.
// On failure only the temporary is removed (on a new connection when the old
// one dropped); what stays on the server is told by leftOnServer().
class AtomicUpload {
public:
    // Connects the client again and enters the folder, for the cleanup after
    // the connection dropped.
    using Reconnect = std::function<void()>;

    AtomicUpload(net::FtpClient& client, const TransferLog& log, Reconnect reconnect);

    // Raises the failure; the file must have the identity it was opened with
    // until it is sent (FileChangedError otherwise).
    UploadResult send(platform::File& file, const platform::FileIdentity& opened, const std::string& remoteName);

    // After a failure: what of it stays on the server, as a sentence; empty
    // when nothing does.
    const std::string& leftOnServer() const { return leftOnServer_; }

private:
    net::ContentCheck storeChecked(platform::File& file, const platform::FileIdentity& opened,
                                   const std::string& name, const std::string& shownAs);
    void replaceEarlierCopy(const std::string& temporary, const std::string& remoteName,
                            const net::FtpReplyError& refused);
    UploadResult storeUnderName(platform::File& file, const platform::FileIdentity& opened,
                                const std::string& temporary, const std::string& remoteName);
    void removeTemporary(const std::string& temporary) noexcept;

    net::FtpClient& client_;
    const TransferLog& log_;
    Reconnect reconnect_;
    std::string leftOnServer_;
};

// A new temporary name for an upload: "~qvn" and random hex, ".tmp".
std::string temporaryUploadName();

} // namespace qvn::transfer

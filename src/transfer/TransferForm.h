#pragma once

#include <functional>
#include <memory>
#include <string>

#include "transfer/TransferReport.h"

namespace qvn::transfer {

// What the send and fetch commands need of the transfer form: its two FTP
// operations and what the last one did. A command creates one form per run
// and frees it afterwards.
class TransferForm {
public:
    virtual ~TransferForm() = default;

    // Stores a local file in the vendor's incoming folder; false on any failure.
    virtual bool UploadFile(const std::string& host, const std::string& user, const std::string& password,
                            const std::string& fileName) = 0;

    // Empties the local download folder (its content kept aside), fetches
    // every file of the vendor's outgoing folder and deletes each fetched,
    // checked one on the server. Per-file errors are shown as they happen;
    // other errors, and a cancel, leave as exceptions.
    virtual bool DownloadAll(const std::string& host, const std::string& user, const std::string& password) = 0;

    // What the last operation did, and why it failed.
    virtual const TransferReport& lastReport() const = 0;
};

using TransferFormFactory = std::function<std::unique_ptr<TransferForm>()>;

} // namespace qvn::transfer

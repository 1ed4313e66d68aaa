#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/FtpClient.h"
#include "transfer/FtpConnectionOptions.h"
#include "transfer/TransferForm.h"
#include "ui/UiServices.h"

namespace qvn::transfer {

// The FTP operations of the transfer form, without the form: they talk to the
// user through the UI services only (the "FTP-Eroare" boxes and the transfer
// progress box) and to local files through the platform layer. One object
// stands for one form: its client keeps its settings between operations and
// closes a connection an operation left open, without QUIT, when it goes.
class FtpTransfers : public TransferForm {
public:
    // Receives the names of every remote listing the downloads make.
    using ListingHandler = std::function<void(const std::vector<std::string>& names)>;

    FtpTransfers(ui::UiServices& ui, FtpConnectionOptions options, ListingHandler listed = {});

    // Stores a local file in "qvn" under its name part. Never raises: any
    // failure gives false, without a message. An unreadable file (or one
    // another program holds open) gives false before any connection.
    bool UploadFile(const std::string& host, const std::string& user, const std::string& password,
                    const std::string& localFileName) override;

    // Fetches every file of "qvn/for_download" into "c:\qvn\for_download\"
    // (created, one level, when missing; emptied first) and deletes each one
    // on the server once it has arrived complete. An FTP error of one file is
    // shown as "FTP-Eroare\n<message>" and the next file follows; other
    // errors, and a failed connect, change of folder or listing, leave as
    // exceptions. True when at least one file was fetched and deleted.
    bool DownloadAll(const std::string& host, const std::string& user, const std::string& password) override;

    // The same for a remote folder and a local folder given, in the client's
    // transfer type as it stands, without creating the local folder.
    bool DownloadFolder(const std::string& host, const std::string& user, const std::string& password,
                        const std::string& remoteFolder, const std::string& localFolder);

    static void ClearLocalFolder(const std::string& folder);

private:
    void connect(const std::string& host, const std::string& user, const std::string& password);
    bool fetchEveryFile(const std::string& localFolder);
    void onWait(const net::WaitStatus& status);

    ui::UiServices& ui_;
    FtpConnectionOptions options_;
    ListingHandler listed_;
    std::unique_ptr<ui::TransferProgress> progress_;
    net::FtpClient FTPClient;
};

} // namespace qvn::transfer

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/FtpClient.h"
#include "platform/File.h"
#include "transfer/FtpConnectionOptions.h"
#include "transfer/TransferReport.h"
#include "transfer/TransferLog.h"
#include "ui/UiServices.h"

namespace qvn::transfer {

// The FTP operations of the transfer form, without the form: they talk to the
// user through the UI services only (the "FTP-Eroare" boxes and the transfer
// progress box with its Cancel) and to local files through the platform
// layer, and log every step. One object stands for one form: its client keeps
// its settings between operations, and every operation leaves it
// disconnected, whatever its outcome.
//
// A file is deleted on the server only once it is on the local disk under
// its own name, its size checked against what the server told and the data
// and the folder flushed; until then it has a temporary name, removed on
// failure.
class FtpTransfers {
public:
    // Receives the names of every remote listing the downloads make.
    using ListingHandler = std::function<void(const std::vector<std::string>& names)>;

    FtpTransfers(ui::UiServices& ui, FtpConnectionOptions options, ListingHandler listed = {});

    // Stores a local file in "qvn" under its plain name (the text after its
    // last "\", "/" or ":"), through a temporary name on the server
    // (AtomicUpload). Never raises: any failure gives false, its reason (the
    // file named) in lastReport(). The file must be read whole as it was when
    // opened (size, times and identity), and the server must then hold as
    // many bytes with the same hash where it tells one. True with
    // lastReport().unverified set when the server told nothing to check the
    // copy by. An unreadable file (or one another program holds open) gives
    // false before any connection.
    bool UploadFile(const std::string& host, const std::string& user, const std::string& password,
                    const std::string& localFileName);

    // Fetches every file of "qvn/for_download" into "c:\qvn\for_download\"
    // (created, one level, when missing; its earlier content moved into a
    // kept batch beside it) and deletes each one on the server once it is
    // safely on the disk. An FTP or local error of one file is shown as
    // "FTP-Eroare\n<message>" with the file named in the box's detail, and
    // the next file follows; a file whose size nothing could check stays on
    // the server too. A failed connect, change of folder or listing, a kept
    // batch that cannot be made, a full or missing local folder and a cancel
    // leave as exceptions. True when at least one file was fetched and
    // deleted.
    bool DownloadAll(const std::string& host, const std::string& user, const std::string& password);

    // The same for a remote folder and a local folder given, without
    // creating the local folder.
    bool DownloadFolder(const std::string& host, const std::string& user, const std::string& password,
                        const std::string& remoteFolder, const std::string& localFolder);

    // Deletes every file of a local folder tree (the form's purge button).
    static void ClearLocalFolder(const std::string& folder);

    // What the last operation did, and why it failed.
    const TransferReport& lastReport() const { return report_; }

private:
    class Run;
    bool download(const std::string& host, const std::string& user, const std::string& password,
                  const std::string& remoteFolder, const std::string& localFolder);
    void connect(const std::string& host, const std::string& user, const std::string& password);
    void upload(const std::string& host, const std::string& user, const std::string& password,
                const std::string& localFileName);
    bool fetchEveryFile(const std::string& localFolder);
    void fetchOne(const std::string& localFolder, const std::string& name);
    void failOne(const std::string& name, const std::string& message);
    void keepOnServer(const std::string& name, const std::string& reason, const std::string& message);
    void onWait(const net::WaitStatus& status);

    ui::UiServices& ui_;
    FtpConnectionOptions options_;
    ListingHandler listed_;
    TransferLog log_;
    TransferReport report_;
    std::string phase_;
    std::unique_ptr<ui::TransferProgress> progress_;
    net::FtpClient FTPClient;
};

} // namespace qvn::transfer

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ContentDigest.h"
#include "net/DataStreams.h"
#include "net/EventLoop.h"
#include "net/FtpSettings.h"
#include "net/ServerFeatures.h"
#include "net/WaitHook.h"

#if QVN_FTPS
namespace boost::asio::ssl {
class context;
}
#endif

namespace qvn::net {

#if QVN_FTPS
using TlsContext = boost::asio::ssl::context;
#else
struct TlsContext {}; // never made: this build refuses FTPS
#endif

class Channel;
class ControlConnection;
struct FtpReply;

// Where the size that a transfer was checked against came from.
enum class SizeSource {
    None,          // the server told no size: the transfer could not be checked
    SizeCommand,   // the reply to SIZE
    TransferReply, // the "(N bytes)" of the reply that opened the transfer
    Listing,       // an MLST or LIST line of the one file
};

// "SIZE", "the transfer reply", "the listing", "no size".
const char* describe(SizeSource source) noexcept;

// A remote file's size and where it came from.
struct RemoteSize {
    std::uint64_t bytes = 0;
    SizeSource source = SizeSource::None;
};

// How the content of a transfer was checked: its byte count against a size
// the server told, and its hash against the server's hash of the file.
struct ContentCheck {
    SizeSource size = SizeSource::None;
    std::optional<HashAlgorithm> hash;

    bool verified() const noexcept { return size != SizeSource::None || hash.has_value(); }
};

// "SIZE", "SIZE and SHA-256", "SHA-256", "no size".
std::string describe(const ContentCheck& check);

// A completed download: the bytes of the file (a resumed one counted whole)
// and how they were checked. An unverified check means nothing could.
struct RetrieveResult {
    std::uint64_t bytes = 0;
    ContentCheck check;
    std::uint64_t resumedFrom = 0; // the bytes a kept partial download gave
};

// A completed upload: the bytes sent and, where the server can tell a
// content hash, the hash of those bytes.
struct StoreResult {
    std::uint64_t bytes = 0;
    std::optional<std::string> hash;
};

// A synchronous FTP client in passive mode. Every call waits for the server
// within the time-outs, calling the wait hook at least every 100 ms
// meanwhile. Failures raise FtpError or one of its descendants; a time-out
// raises FtpTimeoutError and leaves the client disconnected.
class FtpClient {
public:
    explicit FtpClient(WaitHook hook = {}, Timeouts timeouts = {});
    // Closes a connection still open, without QUIT.
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The type the next connect sends after the log-in; when connected, TYPE
    // is sent at once.
    void setTransferType(TransferType type);
    TransferType transferType() const noexcept { return type_; }

    // Opens the control connection (IPv4), logs in, sends the transfer type
    // in force and asks the server's features (FEAT). On failure the
    // connection is closed again; a connection that cannot be made names the
    // host and port.
    void connect(const FtpServer& server, std::string_view password);
    bool connected() const noexcept;
    const ServerFeatures& features() const noexcept { return features_; }
    // Whether transfers are checked by content hash where the server offers
    // one (the default); off only to measure what the hash step costs.
    void setHashChecks(bool on) noexcept { hashChecks_ = on; }

    void changeDir(std::string_view folder);
    // STOR with the name, then the whole source: from its file by the system
    // on a plain connection when no hash is wanted, else read and hashed with
    // the server's hash algorithm. When the source raises, the transfer is
    // aborted (ABOR) and the error passes on with the connection still usable
    // if the server answered the abort.
    StoreResult store(DataSource& source, std::string_view remoteName);
    // Checks a stored file by what the server tells of it: its size (SIZE,
    // MLST or LIST) and its content hash where the server has one. A size or
    // hash that differs raises FtpError naming the file; a server that tells
    // nothing gives an unverified check.
    ContentCheck checkStored(std::string_view remoteName, const StoreResult& stored);
    // RNFR, then RNTO. A refusal raises FtpReplyError whose command() tells
    // which of the two the server refused.
    void rename(std::string_view from, std::string_view to);
    // A plain NLST of the current folder in ASCII type (the type in force is
    // restored after it whatever the outcome), the mask applied here with the
    // Windows meaning, so that every server gives the same names; "." and
    // ".." never count. 450 gives an empty list.
    std::vector<std::string> listNames(std::string_view mask);
    // RETR into a new local file. Refuses a name that is no plain file name
    // and an existing destination before anything is created or sent. In
    // binary type the size is taken from SIZE, else from the reply that opens
    // the transfer, else from a listing of the file, and the content is
    // checked against the server's hash where it has one; a count or hash
    // that differs raises and the local file is never committed. A result
    // without a check was committed but could not be checked. With the size
    // and MDTM known, a partial download the target kept for the same file is
    // resumed (REST) where the server can, and a failed transfer keeps its
    // bytes for a later run.
    RetrieveResult retrieve(std::string_view remoteName, DownloadTarget& target);
    // The size of a remote file in binary type: SIZE, else MLST, else LIST.
    std::optional<RemoteSize> remoteSize(std::string_view remoteName);
    // The server's hash of a file in the algorithm of features().hash, lower
    // case hex; nullopt when the server offers none or does not answer.
    std::optional<std::string> remoteHash(std::string_view remoteName);
    void deleteFile(std::string_view remoteName);
    // While it lives, waits call no hook (so a cancel cannot stop them) and
    // each ends after at most the limit: the cleanup after a failure or a
    // cancel.
    EventLoop::Quiet quietly(std::chrono::seconds limit) { return EventLoop::Quiet(*loop_, limit); }
    // QUIT when connected (waiting a few seconds at most), then close. Never
    // raises.
    void disconnect() noexcept;

private:
    using Consumer = std::function<void(std::string_view)>;

    FtpReply expectPositive(std::string_view command);
    void sendType(TransferType type);
    template <typename Action>
    auto inAsciiType(Action action);
    void logIn(std::string_view user, std::string_view password);
    void protectControl(const std::string& host);
    std::string transferText(const std::string& command);
    std::optional<std::uint64_t> sizeFromSizeCommand(const std::string& name);
    std::optional<std::uint64_t> sizeFromListing(const std::string& name);
    std::unique_ptr<Channel> openData();
    std::optional<FtpReply> beginTransfer(std::string_view command, Channel& data,
                                          std::optional<std::uint64_t>* announced = nullptr);
    std::uint64_t receive(Channel& data, std::optional<FtpReply> final, const Consumer& consume);
    std::uint64_t send(Channel& data, std::optional<FtpReply> final, DataSource& source, ContentDigest* digest);
    std::uint64_t sendFromFile(Channel& data, std::optional<FtpReply>& final, DataSource& source, int descriptor);
    void askFeatures();
    std::unique_ptr<ContentDigest> contentDigest() const;
    std::optional<RemoteStamp> stampOf(const std::string& name, std::optional<std::uint64_t> size);
    void resumeAt(DataSink& sink);
    [[noreturn]] void raiseMismatch(const std::string& name, std::uint64_t got, std::uint64_t expected);
    void checkHash(const std::string& name, const std::string& ours, ContentCheck& check);
    void finishTransfer(Channel& data, std::optional<FtpReply> final);
    // A step of a transfer under way: when it fails, a failure of the
    // connection abandons the transfer, any other (a cancel, the local file)
    // aborts it with ABOR; the failure passes on either way.
    void duringTransfer(Channel& data, const std::optional<FtpReply>& final, const std::function<void()>& step);
    void abandonTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept;
    void abortTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept;
    ControlConnection& control();

    std::unique_ptr<EventLoop> loop_;
    std::unique_ptr<TlsContext> tlsContext_;
    std::unique_ptr<ControlConnection> control_;
    std::string tlsHost_;
    TransferType type_ = TransferType::Ascii;
    ServerFeatures features_;
    bool hashChosen_ = false; // OPTS HASH sent and accepted
    bool hashChecks_ = true;
};

} // namespace qvn::net

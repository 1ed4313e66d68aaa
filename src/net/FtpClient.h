#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/DataStreams.h"
#include "net/EventLoop.h"
#include "net/FtpSettings.h"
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

// A completed download: the bytes that arrived and how their count was
// checked. With SizeSource::None nothing could check it.
struct RetrieveResult {
    std::uint64_t bytes = 0;
    SizeSource verifiedBy = SizeSource::None;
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

    // Opens the control connection (IPv4), logs in, then sends the transfer
    // type in force. On failure the connection is closed again.
    void connect(const FtpServer& server, std::string_view password);
    bool connected() const noexcept;

    void changeDir(std::string_view folder);
    // STOR with the name, then the whole source; gives the bytes sent. When
    // the source raises, the transfer is aborted (ABOR) and the error passes
    // on with the connection still usable if the server answered the abort.
    std::uint64_t store(DataSource& source, std::string_view remoteName);
    // A plain NLST of the current folder in ASCII type (the type in force is
    // restored after it whatever the outcome), the mask applied here with the
    // Windows meaning, so that every server gives the same names; "." and
    // ".." and names with a folder part never count. 450 gives an empty list.
    std::vector<std::string> listNames(std::string_view mask);
    // RETR into a new local file. Refuses a name that is no plain file name
    // and an existing destination before anything is created or sent. In
    // binary type the size is taken from SIZE, else from the reply that opens
    // the transfer, else from a listing of the file; a count that differs
    // raises and the local file is never committed. A result without a
    // size source was committed but could not be checked.
    RetrieveResult retrieve(std::string_view remoteName, DownloadTarget& target);
    // The size of a remote file in binary type: SIZE, else MLST, else LIST.
    std::optional<RemoteSize> remoteSize(std::string_view remoteName);
    void deleteFile(std::string_view remoteName);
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
    std::uint64_t send(Channel& data, std::optional<FtpReply> final, DataSource& source);
    void finishTransfer(Channel& data, std::optional<FtpReply> final);
    void abandonTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept;
    void abortTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept;
    ControlConnection& control();

    std::unique_ptr<EventLoop> loop_;
    std::unique_ptr<TlsContext> tlsContext_;
    std::unique_ptr<ControlConnection> control_;
    std::string tlsHost_;
    TransferType type_ = TransferType::Ascii;
};

} // namespace qvn::net

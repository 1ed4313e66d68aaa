// The client's data transfers: passive data connections, streaming while the
// control connection is watched, and the calls built on them.
#include <memory>
#include <string>

#include <boost/asio/ssl/context.hpp>

#include "net/Channel.h"
#include "net/ControlConnection.h"
#include "net/EventLoop.h"
#include "net/FtpClient.h"
#include "net/FtpError.h"
#include "net/FtpReply.h"
#include "net/NameList.h"

namespace qvn::net {

namespace {

constexpr std::size_t DataBufferSize = 256 * 1024;
// A name listing beyond this size is no listing of a real folder.
constexpr std::size_t MaxListingBytes = 64 * 1024 * 1024;

// Tells the wait hook which transfer runs.
class TransferScope {
public:
    TransferScope(EventLoop& loop, std::string_view remoteName) : loop_(loop)
    {
        loop_.beginTransfer(std::string(remoteName));
    }
    ~TransferScope() { loop_.endTransfer(); }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    EventLoop& loop_;
};

struct SessionFree {
    void operator()(SSL_SESSION* session) const noexcept { SSL_SESSION_free(session); }
};

// A name as it can be shown in a message.
std::string printable(std::string_view name)
{
    std::string text(name);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

// Takes in what the control connection has brought while data flows: the
// final reply, once complete. Further preliminary replies are passed over.
void takeReplies(ControlConnection& control, std::optional<FtpReply>& final)
{
    while (!final) {
        auto reply = control.poll();
        if (!reply)
            return;
        if (!reply->isPreliminary())
            final = std::move(reply);
    }
}

} // namespace

std::unique_ptr<Channel> FtpClient::openData()
{
    const FtpReply reply = control().command("PASV");
    if (reply.code != 227)
        throw FtpReplyError(reply.code, reply.text());
    // The address in the reply is not trusted: the data connection goes to
    // the server the control connection reached.
    const boost::asio::ip::tcp::endpoint endpoint(control().channel().remoteEndpoint().address(), passivePort(reply));
    auto data = std::make_unique<Channel>(*loop_, DataBufferSize);
    data->connect(endpoint);
    return data;
}

std::optional<FtpReply> FtpClient::beginTransfer(std::string_view command, Channel& data)
{
    FtpReply reply = control().command(command);
    if (reply.isRefusal() || reply.isIntermediate()) {
        // Some servers keep the data connection open after refusing: do not
        // wait for them to close it.
        data.close();
        throw FtpReplyError(reply.code, reply.text());
    }
    // Normally 125 or 150 comes first; a server that answers 2xx at once has
    // sent everything already.
    std::optional<FtpReply> final;
    if (reply.isPositive())
        final = std::move(reply);
    if (tlsContext_) {
        try {
            const std::unique_ptr<SSL_SESSION, SessionFree> session(control().channel().tlsSession());
            data.startTls(*tlsContext_, tlsHost_, session.get());
        } catch (...) {
            abandonTransfer(data, final);
            throw;
        }
    }
    return final;
}

std::uint64_t FtpClient::receive(Channel& data, std::optional<FtpReply> final, const Consumer& consume)
{
    ControlConnection& ctl = control();
    std::uint64_t total = 0;
    try {
        for (;;) {
            if (!data.readPending() && !data.readDone())
                data.startRead();
            if (!final)
                ctl.watch();
            loop_->runUntil([&] { return data.readDone() || ctl.readDone(); });
            takeReplies(ctl, final);
            if (final && final->isRefusal())
                break;
            if (!data.readDone())
                continue;
            const std::string_view bytes = data.takeRead();
            if (bytes.empty())
                break;
            consume(bytes);
            total += bytes.size();
            loop_->addBytes(bytes.size());
        }
    } catch (...) {
        abandonTransfer(data, final);
        throw;
    }
    finishTransfer(data, std::move(final));
    return total;
}

void FtpClient::send(Channel& data, std::optional<FtpReply> final, DataSource& source)
{
    ControlConnection& ctl = control();
    bool sourceDone = false;
    try {
        for (;;) {
            if (!sourceDone && !data.writePending() && !data.writeDone()) {
                const std::size_t count = source.read(data.writeBuffer(), data.bufferSize());
                sourceDone = count == 0;
                if (sourceDone)
                    data.startShutdown();
                else
                    data.startWrite(count);
            }
            if (!final)
                ctl.watch();
            loop_->runUntil([&] { return data.writeDone() || data.shutdownDone() || ctl.readDone(); });
            takeReplies(ctl, final);
            if (final && final->isRefusal())
                break;
            if (data.writeDone())
                loop_->addBytes(data.takeWrite());
            // Once all is sent, the final reply ends the wait for the
            // peer's close_notify.
            if (data.shutdownDone() || (sourceDone && final))
                break;
        }
    } catch (...) {
        abandonTransfer(data, final);
        throw;
    }
    finishTransfer(data, std::move(final));
}

void FtpClient::finishTransfer(Channel& data, std::optional<FtpReply> final)
{
    data.close();
    while (!final || final->isPreliminary())
        final = control().readReply();
    if (!final->isPositive())
        throw FtpReplyError(final->code, final->text());
}

void FtpClient::abandonTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept
{
    data.close();
    if (final || !connected())
        return;
    // The server answers the broken transfer: take that answer in, so the
    // next command gets its own reply.
    try {
        FtpReply reply = control_->readReply();
        while (reply.isPreliminary())
            reply = control_->readReply();
    } catch (...) {
        control_->close();
    }
}

std::string FtpClient::nameList(std::string_view mask)
{
    auto data = openData();
    auto final = beginTransfer(mask.empty() ? std::string("NLST") : "NLST " + std::string(mask), *data);
    std::string listing;
    receive(*data, std::move(final), [&listing](std::string_view bytes) {
        if (listing.size() + bytes.size() > MaxListingBytes)
            throw FtpProtocolError("The server's name listing is too long.");
        listing.append(bytes);
    });
    return listing;
}

std::vector<std::string> FtpClient::listNamesAsText(std::string_view mask)
{
    try {
        return parseNameList(nameList(mask));
    } catch (const FtpReplyError& error) {
        const bool refused = error.code() == 450 || error.code() == 550;
        if (!refused || !hasWildcards(mask)) {
            if (error.code() == 450)
                return {};
            throw;
        }
    }
    // The server refused the wildcards: list the whole folder instead.
    try {
        return selectNames(parseNameList(nameList({})), mask);
    } catch (const FtpReplyError& error) {
        if (error.code() == 450)
            return {};
        throw;
    }
}

std::vector<std::string> FtpClient::listNames(std::string_view mask)
{
    if (type_ == TransferType::Ascii)
        return listNamesAsText(mask);
    sendType(TransferType::Ascii);
    std::vector<std::string> names;
    try {
        names = listNamesAsText(mask);
    } catch (...) {
        // A binary file fetched in ASCII type comes corrupted: put the type
        // back whatever happened, if the connection still allows it.
        try {
            if (connected())
                sendType(type_);
        } catch (const FtpError&) {
            // The listing's own error tells more.
        }
        throw;
    }
    sendType(type_);
    return names;
}

void FtpClient::retrieve(std::string_view remoteName, DownloadTarget& target)
{
    if (!isSafeLocalName(remoteName))
        throw FtpError("The remote name \"" + printable(remoteName) +
                           "\" is not a plain file name; the file stays on the server.",
                       0, std::string(remoteName));
    if (target.exists())
        throw FtpError("Destination file already exists.", 0, std::string(remoteName));
    const std::unique_ptr<DataSink> sink = target.create();
    const std::string name(remoteName);
    std::optional<std::uint64_t> expected;
    if (type_ == TransferType::Binary) {
        const FtpReply size = control().command("SIZE " + name);
        if (size.code == 213)
            expected = sizeFromReply(size);
    }
    auto data = openData();
    auto final = beginTransfer("RETR " + name, *data);
    const TransferScope scope(*loop_, name);
    const std::uint64_t received =
        receive(*data, std::move(final), [&sink](std::string_view bytes) { sink->write(bytes.data(), bytes.size()); });
    if (expected && *expected != received)
        throw FtpError("Incomplete transfer of \"" + name + "\": " + std::to_string(received) + " of " +
                           std::to_string(*expected) + " bytes arrived.",
                       0, name);
    sink->commit();
}

void FtpClient::store(DataSource& source, std::string_view remoteName)
{
    auto data = openData();
    auto final = beginTransfer("STOR " + std::string(remoteName), *data);
    const TransferScope scope(*loop_, remoteName);
    send(*data, std::move(final), source);
}

} // namespace qvn::net

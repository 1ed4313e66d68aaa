// The client's data transfers: passive data connections, streaming while the
// control connection is watched, and the calls built on them.
#include <cerrno>
#include <memory>
#include <string>

#if QVN_FTPS
#include <boost/asio/ssl/context.hpp>
#endif

#include "net/Channel.h"
#include "net/ControlConnection.h"
#include "net/EventLoop.h"
#include "net/FtpClient.h"
#include "net/FtpError.h"
#include "net/FtpReply.h"
#include "net/NameList.h"

namespace qvn::net {

namespace {

// Carries file contents and listings over passive data connections. A transfer opens the data
// channel, sends its command and then loops, waiting on the data channel and the control
// connection together, so that a refusal is noticed while bytes still move. The server's final
// reply travels along as an optional: empty means it is still to be read. Closing the data channel
// and insisting on a positive final reply ends the transfer; a failure midway first settles what
// the control connection still owes, so that the next command does not read a stale reply.
// Downloads and stored files are then compared with the size and hash the server tells.
constexpr std::size_t DataBufferSize = 1024 * 1024;
// What one sendfile of an upload hands the system at most.
constexpr std::size_t SendFileChunk = 8 * 1024 * 1024;
// A listing beyond this size is no listing of a real folder.
constexpr std::size_t MaxListingBytes = 64 * 1024 * 1024;
// The longest wait for the server's answer to ABOR.
constexpr std::chrono::seconds AbortWait{5};

// Tells the wait hook which transfer runs.
class TransferScope {
public:
    // Made once the command has been accepted, so a refused RETR or STOR never shows up as a
    // running transfer. The destructor ends it when an exception unwinds as well.
    TransferScope(EventLoop& loop, std::string_view remoteName, std::optional<std::uint64_t> totalBytes)
        : loop_(loop)
    {
        loop_.beginTransfer(std::string(remoteName), totalBytes);
    }
    ~TransferScope() { loop_.endTransfer(); }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    EventLoop& loop_;
};

#if QVN_FTPS
// Lets a unique_ptr drop the session reference on every way out of the handshake step, a throwing
// one included.
struct SessionFree {
    void operator()(SSL_SESSION* session) const noexcept { SSL_SESSION_free(session); }
};
#endif

// A name as it can be shown in a message.
std::string printable(std::string_view name)
{
    std::string text(name);
    // Control bytes and DEL become '?', so "a\nb" shows as "a?b"; bytes from 0x80 up stay, which
    // keeps UTF-8 names readable. Without the cast, a signed char would make those bytes negative
    // and they would be replaced too.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

// Takes in what the control connection has brought while data flows: the
// final reply, once complete. Further preliminary replies are passed over.
void takeReplies(ControlConnection& control, std::optional<FtpReply>& final)
{
    // With 150 and 226 both waiting, the first round drops the 150 and the second keeps the 226.
    // The loop stops there, so a reply behind the final one is left for whoever reads next.
    while (!final) {
        auto reply = control.poll();
        if (!reply)
            return;
        if (!reply->isPreliminary())
            final = std::move(reply);
    }
}

} // namespace

// Must run before the transfer command, since the server has to know of the passive port by then.
// Just the port is taken from the 227 reply.
std::unique_ptr<Channel> FtpClient::openData()
{
    const FtpReply reply = control().command("PASV");
    if (reply.code != 227)
        throw FtpReplyError(reply.code, reply.text());
    // The address in the reply is not trusted: the data connection goes to
    // the server the control connection reached.
    const boost::asio::ip::tcp::endpoint endpoint(control().channel().remoteEndpoint().address(), passivePort(reply));
    auto data = std::make_unique<Channel>(*loop_, DataBufferSize);
    const EventLoop::Connecting connecting(*loop_);
    data->connect(endpoint);
    return data;
}

// Returns an empty optional while the final reply is outstanding, or the 2xx reply itself when
// that came at once. The caller must pass it on to receive or send, or the reply would be awaited
// twice or not at all.
std::optional<FtpReply> FtpClient::beginTransfer(std::string_view command, Channel& data,
                                                 std::optional<std::uint64_t>* announced)
{
    FtpReply reply = control().command(command);
    if (reply.isRefusal() || reply.isIntermediate()) {
        // Some servers keep the data connection open after refusing: do not
        // wait for them to close it.
        data.close();
        // The error carries the bare verb: "RETR a.txt" gives "RETR", and "NLST", having no space,
        // is taken whole because find returns npos.
        throw FtpReplyError(reply.code, reply.text(), std::string(command.substr(0, command.find(' '))));
    }
    if (announced != nullptr)
        *announced = sizeFromTransferReply(reply);
    // Normally 125 or 150 comes first; a server that answers 2xx at once has
    // sent everything already.
    std::optional<FtpReply> final;
    if (reply.isPositive())
        final = std::move(reply);
#if QVN_FTPS
    if (tlsContext_) {
        // The command is already accepted here, so a failed handshake has to go through the
        // transfer cleanup to take in the server's reply. The control connection's session is
        // offered because some servers demand that the data connection resume it.
        duringTransfer(data, final, [&] {
            const std::unique_ptr<SSL_SESSION, SessionFree> session(control().channel().tlsSession());
            data.startTls(*tlsContext_, tlsHost_, session.get());
        });
    }
#endif
    return final;
}

std::uint64_t FtpClient::receive(Channel& data, std::optional<FtpReply> final, const Consumer& consume)
{
    ControlConnection& ctl = control();
    std::uint64_t total = 0;
    // The step and the cleanup share one final by reference, so a reply stored during the loop is
    // known if the step then fails.
    duringTransfer(data, final, [&] {
        for (;;) {
            // One read at a time: a new one starts when none is running and the last result has
            // been taken.
            if (!data.readPending() && !data.readDone())
                data.startRead();
            if (!final)
                ctl.watch();
            loop_->runUntil([&] { return data.readDone() || ctl.readDone(); });
            takeReplies(ctl, final);
            // Leaves the loop without raising; finishTransfer throws the refusal after closing the
            // channel.
            if (final && final->isRefusal())
                break;
            // The control connection alone woke the loop. A positive final reply does not end it,
            // because 226 can overtake the last data bytes; the empty read below marks the end.
            if (!data.readDone())
                continue;
            const std::string_view bytes = data.takeRead();
            if (bytes.empty())
                break;
            consume(bytes);
            total += bytes.size();
            loop_->addBytes(bytes.size());
        }
    });
    finishTransfer(data, std::move(final));
    return total;
}

std::uint64_t FtpClient::send(Channel& data, std::optional<FtpReply> final, DataSource& source,
                              ContentDigest* digest)
{
    ControlConnection& ctl = control();
    bool sourceDone = false;
    std::uint64_t total = 0;
    duringTransfer(data, final, [&] {
#if defined(__linux__)
        // Unhashed over plain TCP, the file goes from the page cache to the
        // socket without passing through here; the reads below then only
        // find its end and check it.
        if (digest == nullptr && !data.isTls())
            if (const auto descriptor = source.fileDescriptor())
                total = sendFromFile(data, final, source, *descriptor);
#endif
        // sendFromFile may already have met a refusal, in which case nothing more is read from the
        // source.
        while (!final || !final->isRefusal()) {
            // The write buffer is refilled only when no write is running and the last one has been
            // taken; otherwise bytes still being sent would be overwritten. If every read fills a
            // 1 MiB buffer, a 2.5 MiB source gives writes of 1, 1 and 0.5 MiB, then a read of 0
            // starts the shutdown.
            if (!sourceDone && !data.writePending() && !data.writeDone()) {
                const std::size_t count = source.read(data.writeBuffer(), data.bufferSize());
                sourceDone = count == 0;
                if (sourceDone) {
                    // In stream mode the end of the data connection is the end of the file, so an
                    // empty source comes straight here.
                    data.startShutdown();
                } else {
                    if (digest != nullptr)
                        digest->update({data.writeBuffer(), count});
                    data.startWrite(count);
                }
            }
            if (!final)
                ctl.watch();
            loop_->runUntil([&] { return data.writeDone() || data.shutdownDone() || ctl.readDone(); });
            takeReplies(ctl, final);
            if (final && final->isRefusal())
                break;
            if (data.writeDone()) {
                const std::size_t written = data.takeWrite();
                total += written;
                loop_->addBytes(written);
            }
            // Once all is sent, the final reply ends the wait for the
            // peer's close_notify.
            if (data.shutdownDone() || (sourceDone && final))
                break;
        }
    });
    finishTransfer(data, std::move(final));
    return total;
}

#if defined(__linux__)
// Takes final by reference because send goes on with it afterwards. The returned count becomes
// send's starting total, and the source has been moved forward by the same amount.
std::uint64_t FtpClient::sendFromFile(Channel& data, std::optional<FtpReply>& final, DataSource& source,
                                      int descriptor)
{
    ControlConnection& ctl = control();
    // An unknown size counts as 0, so the loop does not run and the ordinary reads send the whole
    // source.
    const std::uint64_t size = source.size().value_or(0);
    std::uint64_t total = 0;
    while (total < size) {
        // The running total doubles as the file offset, so a short write is continued where it
        // stopped. A 20 MiB file sent in full chunks goes as 8, 8 and 4 MiB.
        if (!data.writePending() && !data.writeDone())
            data.startSendFile(descriptor, total, static_cast<std::size_t>(std::min<std::uint64_t>(size - total, SendFileChunk)));
        if (!final)
            ctl.watch();
        loop_->runUntil([&] { return data.writeDone() || ctl.readDone(); });
        takeReplies(ctl, final);
        if (final && final->isRefusal())
            break;
        if (data.writeDone()) {
            std::size_t written = 0;
            try {
                written = data.takeWrite();
            } catch (const FtpConnectionError& error) {
                // A file system the system cannot send from: the reads do it.
                if (total == 0 && (error.systemCode() == EINVAL || error.systemCode() == ENOSYS))
                    return 0;
                throw;
            }
            total += written;
            // Keeps the source's position level with the socket; without it the reads in send
            // would transmit these bytes a second time.
            source.skip(written);
            loop_->addBytes(written);
            if (written == 0)
                break; // the file ended early: the reads tell why
        }
    }
    return total;
}
#endif

void FtpClient::finishTransfer(Channel& data, std::optional<FtpReply> final)
{
    // Closed before the wait, as a server may hold its final reply back until the data connection
    // ends.
    data.close();
    while (!final || final->isPreliminary())
        final = control().readReply();
    if (!final->isPositive())
        throw FtpReplyError(final->code, final->text());
}

// Both cleanups are noexcept, so the failure rethrown is the one the step raised.
void FtpClient::duringTransfer(Channel& data, const std::optional<FtpReply>& final,
                               const std::function<void()>& step)
{
    try {
        step();
    } catch (const FtpError&) {
        abandonTransfer(data, final);
        throw;
    } catch (...) {
        abortTransfer(data, final);
        throw;
    }
}

void FtpClient::abandonTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept
{
    data.close();
    // With the final reply already taken, nothing is owed on the control connection, and waiting
    // would block for a reply that never comes.
    if (final || !connected())
        return;
    // The server answers the broken transfer: take that answer in, so the
    // next command gets its own reply.
    try {
        FtpReply reply = control_->readReply();
        while (reply.isPreliminary())
            reply = control_->readReply();
    } catch (...) {
        // It is now unknown which replies are still to come, so the connection cannot be used for
        // further commands.
        control_->close();
    }
}

void FtpClient::abortTransfer(Channel& data, const std::optional<FtpReply>& final) noexcept
{
    data.close();
    if (!connected())
        return;
    // ABOR, then the transfer's own reply (when it had not come yet) and the
    // reply to ABOR. A server that does not answer in time loses the
    // connection instead.
    try {
        // Without this, the hook that raised the cancel could raise again and cut the cleanup
        // short.
        const EventLoop::Quiet quiet(*loop_, AbortWait);
        control_->send("ABOR");
        // Typically 426 for the broken transfer and 226 for ABOR, hence two; one when the
        // transfer's reply was in already. Preliminary replies do not count.
        for (int replies = final ? 1 : 2; replies > 0;)
            if (!control_->readReply().isPreliminary())
                --replies;
    } catch (...) {
        control_->close();
    }
}

template <typename Action>
auto FtpClient::inAsciiType(Action action)
{
    // The type already fits, so no TYPE is sent. Otherwise type_ itself is not assigned here and
    // still names the type to go back to.
    if (type_ == TransferType::Ascii)
        return action();
    sendType(TransferType::Ascii);
    try {
        auto result = action();
        sendType(type_);
        return result;
    } catch (...) {
        // A binary file fetched in ASCII type comes corrupted: put the type
        // back whatever happened, if the connection still allows it.
        try {
            if (connected())
                sendType(type_);
        } catch (const FtpError&) {
            // The first error tells more.
        }
        throw;
    }
}

std::string FtpClient::transferText(const std::string& command)
{
    auto data = openData();
    auto final = beginTransfer(command, *data);
    std::string text;
    receive(*data, std::move(final), [&text](std::string_view bytes) {
        // Tested before appending, so the text never grows past the limit. The exception leaves
        // through receive, which cleans up the transfer.
        if (text.size() + bytes.size() > MaxListingBytes)
            throw FtpProtocolError("The server's listing is too long.");
        text.append(bytes);
    });
    return text;
}

std::vector<std::string> FtpClient::listNames(std::string_view mask)
{
    return inAsciiType([&] {
        try {
            return selectNames(parseNameList(transferText("NLST")), mask);
        } catch (const FtpReplyError& error) {
            // Caught inside the action, so an empty folder counts as success and the type is
            // restored the ordinary way.
            if (error.code() == 450)
                return std::vector<std::string>{};
            throw;
        }
    });
}

std::optional<std::uint64_t> FtpClient::sizeFromSizeCommand(const std::string& name)
{
    const FtpReply reply = control().command("SIZE " + name);
    // Any other code means "no size told" rather than an error, so callers can try the next
    // source.
    return reply.code == 213 ? sizeFromReply(reply) : std::nullopt;
}

std::optional<std::uint64_t> FtpClient::sizeFromListing(const std::string& name)
{
    // Tried first because its answer comes over the control connection; LIST needs a data
    // connection of its own and a change to ASCII type.
    const FtpReply facts = control().command("MLST " + name);
    if (facts.isPositive())
        if (auto size = sizeFromFactsReply(facts, name))
            return size;
    try {
        return inAsciiType([&] { return sizeFromListLines(parseNameList(transferText("LIST " + name)), name); });
    } catch (const FtpReplyError&) {
        // A refused LIST just leaves the size unknown; connection failures and cancels still pass
        // on.
        return std::nullopt;
    }
}

std::optional<RemoteSize> FtpClient::remoteSize(std::string_view remoteName)
{
    const std::string name(remoteName);
    if (const auto size = sizeFromSizeCommand(name))
        return RemoteSize{*size, SizeSource::SizeCommand};
    if (const auto size = sizeFromListing(name))
        return RemoteSize{*size, SizeSource::Listing};
    return std::nullopt;
}

// Null means no hashing, which callers test for; in send it also opens the way to sending straight
// from the file.
std::unique_ptr<ContentDigest> FtpClient::contentDigest() const
{
    return hashChecks_ && features_.hash ? makeDigest(*features_.hash) : nullptr;
}

std::optional<std::string> FtpClient::remoteHash(std::string_view remoteName)
{
    if (!features_.hash)
        return std::nullopt;
    const HashAlgorithm algorithm = *features_.hash;
    const std::string name(remoteName);
    // Negotiated once per choice: an accepted OPTS sets hashChosen_, a refused one clears
    // hashCommand. Either way later calls skip this step, and after a refusal they use the
    // algorithm's own command.
    if (features_.hashCommand && !hashChosen_) {
        hashChosen_ = control().command(std::string("OPTS HASH ") + describe(algorithm)).isPositive();
        features_.hashCommand = hashChosen_;
    }
    const std::string command = features_.hashCommand ? "HASH " : std::string(hashCommandOf(algorithm)) + " ";
    return hashFromReply(control().command(command + name), algorithm);
}

void FtpClient::checkHash(const std::string& name, const std::string& ours, ContentCheck& check)
{
    const std::optional<std::string> theirs = remoteHash(name);
    // No answer is not a failure: check.hash stays empty and the caller sees that no hash was
    // compared.
    if (!theirs)
        return;
    const char* algorithm = describe(*features_.hash);
    if (*theirs != ours)
        throw FtpError("The content of \"" + name + "\" differs between here and the server: its " + algorithm +
                           " is " + ours + " here, " + *theirs + " on the server.",
                       0, name);
    check.hash = features_.hash;
}

// Size and modification time together identify the remote file for a resume; if either is missing
// there is no stamp. The time is kept as the server wrote it.
std::optional<RemoteStamp> FtpClient::stampOf(const std::string& name, std::optional<std::uint64_t> size)
{
    if (!size || !features_.modificationTime)
        return std::nullopt;
    const FtpReply reply = control().command("MDTM " + name);
    if (reply.code != 213 || reply.text().empty())
        return std::nullopt;
    return RemoteStamp{*size, reply.text()};
}

void FtpClient::resumeAt(DataSink& sink)
{
    const std::uint64_t offset = sink.resumeOffset();
    if (offset == 0)
        return;
    // Anything but 350 means the server will send from the first byte, so the kept bytes must go
    // or the file would begin with them twice.
    if (!features_.restStream || control().command("REST " + std::to_string(offset)).code != 350)
        sink.restart();
}

// Call it only with differing counts: 900 of 1000 is reported as incomplete, while every other
// case is reported as too much.
void FtpClient::raiseMismatch(const std::string& name, std::uint64_t got, std::uint64_t expected)
{
    const std::string counts = std::to_string(got) + " of " + std::to_string(expected);
    if (got < expected)
        throw FtpError("Incomplete transfer of \"" + name + "\": " + counts + " bytes arrived.", 0, name);
    throw FtpError("The server sent more than it announced for \"" + name + "\": " + counts + " bytes.", 0, name);
}

RetrieveResult FtpClient::retrieve(std::string_view remoteName, DownloadTarget& target)
{
    if (!isSafeLocalName(remoteName))
        throw FtpError("The remote name \"" + printable(remoteName) +
                           "\" is not a plain file name; the file stays on the server.",
                       0, std::string(remoteName));
    if (target.exists())
        throw FtpError("Destination file already exists.", 0, std::string(remoteName));
    const std::string name(remoteName);
    const bool binary = type_ == TransferType::Binary;
    RetrieveResult result;
    std::optional<std::uint64_t> expected;
    // ASCII type converts line ends, so the bytes received need not match the server's size or
    // hash. Size, stamp and digest are therefore left out in that type.
    if (binary) {
        expected = sizeFromSizeCommand(name);
        if (expected)
            result.check.size = SizeSource::SizeCommand;
    }
    const std::unique_ptr<DataSink> sink = target.create(binary ? stampOf(name, expected) : std::nullopt);
    const std::unique_ptr<ContentDigest> digest = binary ? contentDigest() : nullptr;
    try {
        resumeAt(*sink);
        // Read after resumeAt, which may have thrown the kept bytes away.
        result.resumedFrom = sink->resumeOffset();
        // The server's hash covers the whole file, so the kept bytes have to enter the digest
        // before the new ones.
        if (digest)
            sink->replay([&digest](std::string_view bytes) { digest->update(bytes); });
        auto data = openData();
        std::optional<std::uint64_t> announced;
        auto final = beginTransfer("RETR " + name, *data, &announced);
        // After REST the count a reply announces may be the rest or the
        // whole: only SIZE counts then.
        if (result.resumedFrom == 0 && binary && !expected && announced) {
            expected = announced;
            result.check.size = SizeSource::TransferReply;
        }
        const TransferScope scope(*loop_, name, expected);
        loop_->addBytes(result.resumedFrom);
        // With 400 bytes kept and 600 received this is 1000, the figure to compare with the size
        // of the whole file.
        result.bytes = result.resumedFrom + receive(*data, std::move(final), [&](std::string_view bytes) {
                           sink->write(bytes.data(), bytes.size());
                           if (digest)
                               digest->update(bytes);
                       });
    } catch (...) {
        sink->keepPartial();
        throw;
    }
    // Comes after the transfer because the listing may need the control connection and a data
    // connection for itself.
    if (binary && !expected) {
        expected = sizeFromListing(name);
        if (expected)
            result.check.size = SizeSource::Listing;
    }
    if (expected && *expected != result.bytes) {
        // A short file can be continued later; one that is too long is not the beginning of the
        // right file, so it is not kept.
        if (result.bytes < *expected)
            sink->keepPartial();
        raiseMismatch(name, result.bytes, *expected);
    }
    // A differing hash raises here without keepPartial, so a later run is not asked to build on
    // wrong bytes.
    if (digest)
        checkHash(name, digest->finish(), result.check);
    sink->commit();
    return result;
}

StoreResult FtpClient::store(DataSource& source, std::string_view remoteName)
{
    // Chosen before the transfer, since it decides whether send must read the bytes itself.
    const std::unique_ptr<ContentDigest> digest = contentDigest();
    auto data = openData();
    auto final = beginTransfer("STOR " + std::string(remoteName), *data);
    const TransferScope scope(*loop_, remoteName, source.size());
    StoreResult result;
    result.bytes = send(*data, std::move(final), source, digest.get());
    if (digest)
        result.hash = digest->finish();
    return result;
}

ContentCheck FtpClient::checkStored(std::string_view remoteName, const StoreResult& stored)
{
    const std::string name(remoteName);
    ContentCheck check;
    // When no size is told, the check stays at SizeSource::None and the hash below may still
    // verify the file.
    if (const std::optional<RemoteSize> held = remoteSize(name)) {
        if (held->bytes != stored.bytes)
            throw FtpError("The server holds " + std::to_string(held->bytes) + " bytes of \"" + name + "\", but " +
                               std::to_string(stored.bytes) + " were sent.",
                           0, name);
        check.size = held->source;
    }
    // Empty when store ran without a digest, so there is nothing to compare and the server is not
    // asked.
    if (stored.hash)
        checkHash(name, *stored.hash, check);
    return check;
}

} // namespace qvn::net

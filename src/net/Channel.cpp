/*
 * Carries one connection as four kinds of operation (setup, read, write, shutdown), each with a
 * record that is marked started before the asynchronous call and finished by its handler. The
 * blocking methods let the event loop run until the record is done and then turn a stored error
 * into an exception; the start and take pairs leave the waiting to the caller. connect() comes
 * first, then startTls() if wanted, which moves the socket into the TLS stream that later calls
 * use. Handlers point back to the channel, so it may not go while one is outstanding.
 */
#include "net/Channel.h"

#include <algorithm>
#include <cstring>

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>
#if QVN_FTPS
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#endif

#include "net/FtpError.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/sendfile.h>

#include <cerrno>
#include <csignal>
#endif

namespace qvn::net {

namespace asio = boost::asio;
using boost::system::error_code;

// Only an error of the system category carries a number the system knows; others, such as a TLS
// failure, pass on their message with code 0.
void raiseConnectionError(const error_code& error)
{
    const int code = error.category() == boost::system::system_category() ? error.value() : 0;
    throw FtpConnectionError(error.message(), code);
}

void Channel::Operation::start() noexcept
{
    pending = true;
    done = false;
    error = {};
    bytes = 0;
}

// done stays set until the result is taken, which lets a caller find a completion that came in
// while it was waiting for something else.
void Channel::Operation::finish(const error_code& ec, std::size_t count) noexcept
{
    pending = false;
    done = true;
    error = ec;
    bytes = count;
}

Channel::Channel(EventLoop& loop, std::size_t bufferSize)
    : loop_(loop), plain_(loop.context()), readBuffer_(bufferSize), writeBuffer_(bufferSize)
{
    loop_.addChannel(this);
}

Channel::~Channel()
{
    close();
    auto& context = loop_.context();
    // Each handler still refers to this object, so the loop runs until all have completed.
    // Handlers of other channels may run here too, as the context is shared.
    while (read_.pending || write_.pending || setup_.pending || shutdown_.pending) {
        // On a stopped context run_one() returns at once without running a handler, and this loop
        // would spin.
        if (context.stopped())
            context.restart();
        context.run_one();
    }
    loop_.removeChannel(this);
}

// After startTls() plain_ is only a moved-from socket, so whatever concerns the live connection in
// either mode must ask here.
asio::ip::tcp::socket& Channel::socket() noexcept
{
#if QVN_FTPS
    if (tls_)
        return tls_->next_layer();
#endif
    return plain_;
}

const asio::ip::tcp::socket& Channel::socket() const noexcept
{
#if QVN_FTPS
    if (tls_)
        return tls_->next_layer();
#endif
    return plain_;
}

void Channel::complete(Operation& operation, const error_code& ec, std::size_t count) noexcept
{
    operation.finish(ec, count);
    if (!ec)
        loop_.noteActivity();
}

// A time-out can leave this wait by exception with the operation still pending. Its record is a
// member of the channel, so the late handler still has a place to write to.
void Channel::wait(const Operation& operation)
{
    loop_.runUntil([&operation] { return operation.done; });
}

void Channel::checkSetup(const Operation& operation) const
{
    if (operation.error)
        raiseConnectionError(operation.error);
}

void Channel::connect(const asio::ip::tcp::endpoint& endpoint)
{
    setup_.start();
    plain_.async_connect(endpoint, [this](const error_code& ec) { complete(setup_, ec, 0); });
    wait(setup_);
    checkSetup(setup_);
    // Commands are short, and without this the system could hold one back to join it with later
    // data.
    plain_.set_option(asio::ip::tcp::no_delay(true));
}

#if QVN_FTPS
void Channel::startTls(asio::ssl::context& context, const std::string& hostName, SSL_SESSION* session)
{
    tls_ = std::make_unique<TlsStream>(std::move(plain_), context);
    // Verification, server name and session all have to be in place before the handshake starts,
    // since they take effect during it.
    tls_->set_verify_mode(asio::ssl::verify_peer);
    tls_->set_verify_callback(asio::ssl::host_name_verification(hostName));
    // Name indication only for a host name, never for an address.
    error_code notAnAddress;
    asio::ip::make_address(hostName, notAnAddress);
    if (notAnAddress)
        SSL_ctrl(tls_->native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(hostName.c_str()));
    // OpenSSL takes a reference of its own here, so the caller still owns the one it came with.
    if (session != nullptr)
        SSL_set_session(tls_->native_handle(), session);
    setup_.start();
    tls_->async_handshake(asio::ssl::stream_base::client,
                          [this](const error_code& ec) { complete(setup_, ec, 0); });
    wait(setup_);
    checkSetup(setup_);
}

SSL_SESSION* Channel::tlsSession() const
{
    return tls_ ? SSL_get1_session(tls_->native_handle()) : nullptr;
}
#endif

void Channel::startRead()
{
    read_.start();
    auto handler = [this](const error_code& ec, std::size_t count) { complete(read_, ec, count); };
#if QVN_FTPS
    if (tls_) {
        tls_->async_read_some(asio::buffer(readBuffer_), handler);
        return;
    }
#endif
    plain_.async_read_some(asio::buffer(readBuffer_), handler);
}

std::string_view Channel::takeRead()
{
    // Cleared before the error is looked at, so a failed read is reported once and not taken
    // again.
    read_.done = false;
    const error_code& ec = read_.error;
    // A peer that closes a TLS connection without close_notify ends the
    // stream too; whether the data was complete is the reply's to say.
    if (ec == asio::error::eof)
        return {};
#if QVN_FTPS
    if (ec == asio::ssl::error::stream_truncated)
        return {};
#endif
    if (ec)
        raiseConnectionError(ec);
    return {readBuffer_.data(), read_.bytes};
}

std::string_view Channel::read()
{
    startRead();
    wait(read_);
    return takeRead();
}

// count must be at most bufferSize(), and the buffer must stay unchanged until the write is done.
// async_write goes on until everything is sent or an error occurs, so a success reports exactly
// count.
void Channel::startWrite(std::size_t count)
{
    write_.start();
    auto handler = [this](const error_code& ec, std::size_t written) { complete(write_, ec, written); };
    const auto data = asio::buffer(writeBuffer_.data(), count);
#if QVN_FTPS
    if (tls_) {
        asio::async_write(*tls_, data, handler);
        return;
    }
#endif
    asio::async_write(plain_, data, handler);
}

std::size_t Channel::takeWrite()
{
    write_.done = false;
    if (write_.error)
        raiseConnectionError(write_.error);
    return write_.bytes;
}

void Channel::write(std::string_view text)
{
    // The text goes out in pieces of the buffer's size: with a buffer of 4096, a text of 10000
    // bytes takes writes of 4096, 4096 and 1808. An empty text sends nothing.
    while (!text.empty()) {
        const std::size_t count = std::min(text.size(), writeBuffer_.size());
        std::memcpy(writeBuffer_.data(), text.data(), count);
        startWrite(count);
        wait(write_);
        takeWrite();
        text.remove_prefix(count);
    }
}

#if defined(__linux__)
namespace {

// sendfile to a connection the peer closed raises SIGPIPE, which would end
// the process: it is held back for the calling thread while it lives, and
// one it caused is taken away again, so that the call fails with EPIPE.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A signal that was already waiting is not ours, and the destructor must leave it for
        // whoever expects it.
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~PipeSignalHeld()
    {
        if (!pendingBefore_) {
            // A zero time-out makes sigtimedwait only collect what is already pending and never
            // block.
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) > 0) {
            }
        }
        // The old mask returns only after the signal is collected; the other way round, unblocking
        // would deliver it.
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t saved_{};
    bool pendingBefore_ = false;
};

} // namespace

// The descriptor must stay open until writeDone(), because later steps read from it again.
void Channel::startSendFile(int descriptor, std::uint64_t offset, std::size_t count)
{
    write_.start();
    sendFileStep(descriptor, offset, count, 0);
}

// offset stays fixed while done grows and left shrinks. From offset 1000 with 500 left, a call
// that sends 200 gives done 200 and left 300, and the next one reads from 1200.
void Channel::sendFileStep(int descriptor, std::uint64_t offset, std::size_t left, std::size_t done)
{
    error_code ec;
    // sendfile works on the raw socket, which has to be non-blocking itself, or a full send buffer
    // would stall the whole event loop. If the switch fails, the loop is skipped and the error
    // ends the write.
    if (!plain_.native_non_blocking())
        plain_.native_non_blocking(true, ec);
    while (!ec && left > 0) {
        auto position = static_cast<off_t>(offset + done);
        ssize_t sent = 0;
        int failure = 0;
        {
            const PipeSignalHeld held;
            sent = ::sendfile(plain_.native_handle(), descriptor, &position, left);
            // Saved while the guard still lives, as the system calls in its destructor may change
            // errno.
            failure = errno;
        }
        if (sent > 0) {
            // complete() reports activity only at the end, so a long file would otherwise look
            // like silence and time out.
            loop_.noteActivity();
            done += static_cast<std::size_t>(sent);
            left -= static_cast<std::size_t>(sent);
        } else if (sent == 0) {
            break; // the file ended early: its source tells why
        } else if (failure == EAGAIN || failure == EWOULDBLOCK) {
            // The send buffer is full: the write stays pending, and the handler goes on with the
            // same counts once the socket takes data again.
            plain_.async_wait(asio::ip::tcp::socket::wait_write,
                              [this, descriptor, offset, left, done](const error_code& waited) {
                                  if (waited)
                                      complete(write_, waited, done);
                                  else
                                      sendFileStep(descriptor, offset, left, done);
                              });
            // Returns without completing, since the handler now owns the rest of the operation.
            return;
        } else if (failure != EINTR) {
            // An interrupted call sets no error and is simply tried again by the loop.
            ec = error_code(failure, boost::system::system_category());
        }
    }
    // This can be reached before startSendFile() returns, so the write may be done without the
    // loop having run.
    complete(write_, ec, done);
}
#endif

void Channel::startShutdown()
{
    shutdown_.start();
#if QVN_FTPS
    if (tls_) {
        tls_->async_shutdown([this](const error_code& ec) { complete(shutdown_, ec, 0); });
        return;
    }
#endif
    error_code ignored;
    plain_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    // A half-close is finished at once and, unlike a completed TLS shutdown, does not count as
    // activity of the peer.
    shutdown_.finish(ignored, 0);
}

void Channel::close() noexcept
{
    // Cancelled before closing: Wine completes a write that the peer stopped
    // reading only when it is cancelled, not when its socket is closed, and
    // the destructor waits for every pending operation to complete.
    error_code ignored;
    socket().cancel(ignored);
    socket().close(ignored);
}

// Tells only that this side has not closed the socket; a peer that went away shows up in the next
// read or write.
bool Channel::isOpen() const noexcept
{
    return socket().is_open();
}

asio::ip::tcp::endpoint Channel::remoteEndpoint() const
{
    error_code ec;
    auto endpoint = socket().remote_endpoint(ec);
    if (ec)
        raiseConnectionError(ec);
    return endpoint;
}

} // namespace qvn::net

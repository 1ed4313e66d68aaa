#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#if QVN_FTPS
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#endif

#include "net/EventLoop.h"

namespace qvn::net {

// One TCP connection of the client, plain or under TLS, with a read and a
// write that can be pending at the same time. The buffers belong to the
// channel, so no pending operation ever refers to memory of its caller; the
// channel ends its pending operations before it goes. TLS is there where
// the build has a TLS library (QVN_FTPS).
class Channel {
public:
    Channel(EventLoop& loop, std::size_t bufferSize);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Raise FtpConnectionError with the system's message on failure.
    void connect(const boost::asio::ip::tcp::endpoint& endpoint);
#if QVN_FTPS
    // TLS client handshake, verifying the peer's certificate for hostName;
    // session, when given, is offered for resumption.
    void startTls(boost::asio::ssl::context& context, const std::string& hostName, SSL_SESSION* session);
    bool isTls() const noexcept { return tls_ != nullptr; }
    // The TLS session of this channel (one reference for the caller), or null.
    SSL_SESSION* tlsSession() const;
#else
    bool isTls() const noexcept { return false; }
#endif

    // Reads into the channel's buffer: start, then takeRead() once readDone().
    void startRead();
    bool readPending() const noexcept { return read_.pending; }
    bool readDone() const noexcept { return read_.done; }
    // The bytes of the completed read, valid until the next startRead; empty
    // at the end of the stream. Raises FtpConnectionError on failure.
    std::string_view takeRead();
    // Start, wait for and take one read.
    std::string_view read();

    // Writes count bytes of writeBuffer(): start, then takeWrite() once
    // writeDone().
    char* writeBuffer() noexcept { return writeBuffer_.data(); }
    std::size_t bufferSize() const noexcept { return writeBuffer_.size(); }
    void startWrite(std::size_t count);
    bool writePending() const noexcept { return write_.pending; }
    bool writeDone() const noexcept { return write_.done; }
    // The count written; raises FtpConnectionError on failure.
    std::size_t takeWrite();
    // Write a text, waiting until all of it is sent.
    void write(std::string_view text);
#if defined(__linux__)
    // Sends count bytes of an open file from an offset, by the system
    // straight from the file (sendfile), on a plain connection: start, then
    // takeWrite() once writeDone(), giving fewer only when the file ended.
    void startSendFile(int descriptor, std::uint64_t offset, std::size_t count);
#endif

    // Ends the sending side: a TLS close_notify, or a TCP half-close.
    // Failures are ignored: the server's reply tells how the transfer went.
    void startShutdown();
    bool shutdownDone() const noexcept { return shutdown_.done; }

    // Closes at once; pending operations end with an error.
    void close() noexcept;
    bool isOpen() const noexcept;
    boost::asio::ip::tcp::endpoint remoteEndpoint() const;

    EventLoop& loop() noexcept { return loop_; }

private:
    struct Operation {
        bool pending = false;
        bool done = false;
        boost::system::error_code error;
        std::size_t bytes = 0;

        void start() noexcept;
        void finish(const boost::system::error_code& ec, std::size_t count) noexcept;
    };

    boost::asio::ip::tcp::socket& socket() noexcept;
    const boost::asio::ip::tcp::socket& socket() const noexcept;
    // Ends an operation; a success is a sign of life for the time-outs.
    void complete(Operation& operation, const boost::system::error_code& ec, std::size_t count) noexcept;
    void wait(const Operation& operation);
#if defined(__linux__)
    void sendFileStep(int descriptor, std::uint64_t offset, std::size_t left, std::size_t done);
#endif
    void checkSetup(const Operation& operation) const;

    EventLoop& loop_;
    boost::asio::ip::tcp::socket plain_;
#if QVN_FTPS
    using TlsStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;
    std::unique_ptr<TlsStream> tls_;
#endif
    std::vector<char> readBuffer_;
    std::vector<char> writeBuffer_;
    Operation read_;
    Operation write_;
    Operation setup_;    // connect and handshake
    Operation shutdown_;
};

// The error for a failed network operation, with the system's message.
[[noreturn]] void raiseConnectionError(const boost::system::error_code& error);

} // namespace qvn::net

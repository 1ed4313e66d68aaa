#include "net/EventLoop.h"

#include <algorithm>

#include "net/Channel.h"
#include "net/FtpError.h"

namespace qvn::net {

EventLoop::EventLoop(WaitHook hook) : hook_(std::move(hook))
{
}

EventLoop::Quiet::Quiet(EventLoop& loop, std::chrono::seconds limit) : loop_(loop), saved_(loop.quietLimit_)
{
    loop_.quietLimit_ = limit;
}

EventLoop::Quiet::~Quiet()
{
    loop_.quietLimit_ = saved_;
}

std::chrono::seconds EventLoop::limit() const noexcept
{
    if (quietLimit_)
        return *quietLimit_;
    return connecting_ ? timeouts_.connect : timeouts_.idle;
}

void EventLoop::runUntil(const std::function<bool()>& done)
{
    // Time spent between waits (a disk flush, a message box) is no silence
    // of the peer.
    lastActivity_ = Clock::now();
    while (!done()) {
        if (context_.stopped())
            context_.restart();
        const std::chrono::seconds silence = limit();
        auto wakeAt = nextHook_;
        if (silence.count() > 0)
            wakeAt = std::min(wakeAt, lastActivity_ + silence);
        // One completion at a time, so that the wait ends as soon as the
        // condition holds even while other operations stay pending.
        context_.run_one_until(wakeAt);
        const auto now = Clock::now();
        if (silence.count() > 0 && now >= lastActivity_ + silence && !done())
            timedOut(silence);
        if (now >= nextHook_)
            callHook();
    }
}

void EventLoop::timedOut(std::chrono::seconds limit)
{
    // Like a broken connection: every channel goes, and with it whatever
    // was pending on them.
    for (Channel* channel : channels_)
        channel->close();
    const std::string seconds = std::to_string(limit.count()) + (limit.count() == 1 ? " second." : " seconds.");
    const std::string server = peer_.empty() ? "the server" : peer_;
    if (connecting_ && !quietLimit_)
        throw FtpTimeoutError("No connection to " + server + " within " + seconds);
    throw FtpTimeoutError((peer_.empty() ? "The server" : "The server " + peer_) + " did not answer for " + seconds);
}

void EventLoop::callHook()
{
    nextHook_ = Clock::now() + HookInterval;
    if (!hook_ || quietLimit_)
        return;
    hook_(WaitStatus{stage_, remoteName_, bytesDone_, totalBytes_});
}

void EventLoop::addChannel(Channel* channel)
{
    channels_.push_back(channel);
}

void EventLoop::removeChannel(Channel* channel) noexcept
{
    channels_.erase(std::remove(channels_.begin(), channels_.end(), channel), channels_.end());
}

void EventLoop::beginTransfer(std::string remoteName, std::optional<std::uint64_t> totalBytes)
{
    remoteName_ = std::move(remoteName);
    bytesDone_ = 0;
    totalBytes_ = totalBytes;
}

void EventLoop::endTransfer()
{
    remoteName_.clear();
    bytesDone_ = 0;
    totalBytes_.reset();
}

} // namespace qvn::net

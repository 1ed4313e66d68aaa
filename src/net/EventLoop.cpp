#include "net/EventLoop.h"

#include <algorithm>

#include "net/Channel.h"

namespace qvn::net {

EventLoop::EventLoop(WaitHook hook) : hook_(std::move(hook))
{
}

void EventLoop::runUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (context_.stopped())
            context_.restart();
        // One completion at a time, so that the wait ends as soon as the
        // condition holds even while other operations stay pending.
        context_.run_one_until(nextHook_);
        if (Clock::now() >= nextHook_)
            callHook();
    }
}

void EventLoop::callHook()
{
    nextHook_ = Clock::now() + HookInterval;
    if (!hook_)
        return;
    try {
        hook_(WaitStatus{remoteName_, bytesDone_});
    } catch (...) {
        // The pending operations refer to their callers' buffers: end them
        // before those callers unwind.
        for (Channel* channel : channels_)
            channel->close();
        context_.restart();
        context_.run();
        throw;
    }
}

void EventLoop::addChannel(Channel* channel)
{
    channels_.push_back(channel);
}

void EventLoop::removeChannel(Channel* channel) noexcept
{
    channels_.erase(std::remove(channels_.begin(), channels_.end(), channel), channels_.end());
}

void EventLoop::beginTransfer(std::string remoteName)
{
    remoteName_ = std::move(remoteName);
    bytesDone_ = 0;
}

void EventLoop::endTransfer()
{
    remoteName_.clear();
    bytesDone_ = 0;
}

} // namespace qvn::net

/*
 * Runs posted tasks on a fixed set of threads that take them from one shared queue under one
 * mutex.
 */
#include "WorkerPool.h"

namespace qvn::engines {

WorkerPool::WorkerPool(unsigned threads)
{
    // hardware_concurrency() may return 0 when the count is unknown.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    // Destroyed after the joins and outside the lock, since dropping a task runs the destructors
    // of what it captured.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    ready_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void WorkerPool::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs unlocked so other threads can take tasks; an exception leaving it would end the
        // process.
        task();
    }
}

} // namespace qvn::engines

#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qvn::engines {

// Worker threads owned by one run. Tasks run in the order posted; a task
// that is still queued when the pool goes is dropped, a running one is
// waited for (long tasks watch stoppingFlag()). Results travel back through
// whatever the task captured (a promise, usually).
class WorkerPool {
public:
    // threads 0: one per core.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);
    unsigned size() const { return static_cast<unsigned>(threads_.size()); }
    // Set once the pool is going: long tasks end early when they see it.
    const std::atomic<bool>& stoppingFlag() const { return stopping_; }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

// Runs f on the pool; its result or exception arrives through the future.
template <class F>
auto submit(WorkerPool& pool, F f) -> std::future<decltype(f())>
{
    auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
    auto result = task->get_future();
    pool.post([task] { (*task)(); });
    return result;
}

} // namespace qvn::engines

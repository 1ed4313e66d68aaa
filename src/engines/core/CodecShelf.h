#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Codecs kept for reuse, each lent to one thread at a time and put back when
// the borrower is done. They are not thread_local objects: with the Windows
// toolchain a thread's thread_local storage is freed before the destructors
// of the objects in it run, so such a codec would be destroyed through freed
// memory when its thread ends.
namespace qvn::engines {

template <class Codec>
class CodecShelf {
public:
    // A borrowed codec, back on the shelf when the lease goes.
    class Lease {
    public:
        Lease(CodecShelf& shelf, int key, std::unique_ptr<Codec> codec)
            : shelf_(&shelf), key_(key), codec_(std::move(codec))
        {
        }
        ~Lease() { shelf_->giveBack(key_, std::move(codec_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Codec& operator*() const { return *codec_; }
        Codec* operator->() const { return codec_.get(); }

    private:
        CodecShelf* shelf_;
        int key_;
        std::unique_ptr<Codec> codec_;
    };

    // Room for every worker thread's codec and a few more; beyond that the
    // oldest idle codec goes.
    CodecShelf() : capacity_(std::max(4u, 2 * std::thread::hardware_concurrency())) { idle_.reserve(capacity_); }

    // An idle codec made for key (a level, say), or a new Codec(args...).
    template <class... Args>
    Lease borrow(int key, Args&&... args)
    {
        {
            std::lock_guard lock(mutex_);
            auto found =
                std::find_if(idle_.rbegin(), idle_.rend(), [key](const auto& idle) { return idle.first == key; });
            if (found != idle_.rend()) {
                std::unique_ptr<Codec> codec = std::move(found->second);
                idle_.erase(std::next(found).base());
                return Lease(*this, key, std::move(codec));
            }
        }
        return Lease(*this, key, std::make_unique<Codec>(std::forward<Args>(args)...));
    }

private:
    void giveBack(int key, std::unique_ptr<Codec> codec) noexcept
    {
        std::unique_ptr<Codec> dropped;
        std::lock_guard lock(mutex_);
        if (idle_.size() == capacity_) {
            dropped = std::move(idle_.front().second);
            idle_.erase(idle_.begin());
        }
        // Never reallocates: the room was reserved up front.
        idle_.emplace_back(key, std::move(codec));
    }

    std::size_t capacity_;
    std::mutex mutex_;
    std::vector<std::pair<int, std::unique_ptr<Codec>>> idle_;
};

} // namespace qvn::engines

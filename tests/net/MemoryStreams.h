#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "net/DataStreams.h"

namespace qvn::test {

// Upload data held in memory.
class StringSource : public net::DataSource {
public:
    explicit StringSource(std::string data) : data_(std::move(data)) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t count = std::min(size, data_.size() - position_);
        std::memcpy(buffer, data_.data() + position_, count);
        position_ += count;
        return count;
    }

private:
    std::string data_;
    std::size_t position_ = 0;
};

// A download target in memory that tells what the client did with it.
class MemoryTarget : public net::DownloadTarget {
public:
    bool existing = false;
    bool created = false;
    bool committed = false;
    std::string data;

    bool exists() const override { return existing; }
    std::unique_ptr<net::DataSink> create(const std::optional<net::RemoteStamp>& remoteStamp) override
    {
        created = true;
        stamp = remoteStamp;
        return std::make_unique<Sink>(*this);
    }
    std::optional<net::RemoteStamp> stamp;
    // A partial download kept from an earlier run: taken up as the sink's
    // first bytes when the stamp matches.
    std::optional<std::pair<net::RemoteStamp, std::string>> kept;
    bool keptNow = false; // the sink kept its bytes as a partial download

private:
    class Sink : public net::DataSink {
    public:
        explicit Sink(MemoryTarget& target) : target_(target)
        {
            const auto& kept = target_.kept;
            if (kept && target_.stamp && kept->first.size == target_.stamp->size &&
                kept->first.modified == target_.stamp->modified)
                target_.data = kept->second;
        }
        void write(const char* bytes, std::size_t size) override { target_.data.append(bytes, size); }
        void commit() override { target_.committed = true; }
        std::uint64_t resumeOffset() const override { return target_.data.size(); }
        void replay(const std::function<void(std::string_view)>& consume) override { consume(target_.data); }
        void restart() override { target_.data.clear(); }
        void keepPartial() noexcept override { target_.keptNow = target_.stamp.has_value(); }

    private:
        MemoryTarget& target_;
    };
};

} // namespace qvn::test

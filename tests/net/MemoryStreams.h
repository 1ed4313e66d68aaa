#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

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
    std::unique_ptr<net::DataSink> create() override
    {
        created = true;
        return std::make_unique<Sink>(*this);
    }

private:
    class Sink : public net::DataSink {
    public:
        explicit Sink(MemoryTarget& target) : target_(target) {}
        void write(const char* bytes, std::size_t size) override { target_.data.append(bytes, size); }
        void commit() override { target_.committed = true; }

    private:
        MemoryTarget& target_;
    };
};

} // namespace qvn::test

#include "transfer/LocalFiles.h"

#include "platform/FileSystem.h"

namespace qvn::transfer {

namespace {

// Writes a download and flushes it to the disk as it arrives, a window
// behind, so the sync that makes it complete has little left to do.
class FileSink : public net::DataSink {
public:
    explicit FileSink(platform::File file) : file_(std::move(file)) {}

    void write(const char* data, std::size_t size) override
    {
        file_.write(data, size);
        written_ += static_cast<std::int64_t>(size);
        if (written_ - flushed_ >= window) {
            file_.writeBehind(flushed_, written_ - flushed_, previous_, flushed_ - previous_);
            previous_ = flushed_;
            flushed_ = written_;
        }
    }
    void commit() override { file_.sync(); }

private:
    static constexpr std::int64_t window = 8 << 20;
    platform::File file_;
    std::int64_t written_ = 0;
    std::int64_t flushed_ = 0;  // writing to the disk started up to here
    std::int64_t previous_ = 0; // on the disk up to here once the last window settled
};

} // namespace

bool LocalDownloadTarget::exists() const
{
    return platform::fileExists(pathText_);
}

std::unique_ptr<net::DataSink> LocalDownloadTarget::create()
{
    return std::make_unique<FileSink>(platform::File::open(pathText_, platform::Access::Write,
                                                           platform::Share::Exclusive,
                                                           platform::Disposition::CreateNew));
}

} // namespace qvn::transfer

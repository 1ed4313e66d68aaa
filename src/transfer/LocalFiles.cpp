#include "transfer/LocalFiles.h"

#include "platform/FileSystem.h"

namespace qvn::transfer {

namespace {

class FileSink : public net::DataSink {
public:
    explicit FileSink(platform::File file) : file_(std::move(file)) {}
    void write(const char* data, std::size_t size) override { file_.write(data, size); }
    void commit() override { file_.sync(); }

private:
    platform::File file_;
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

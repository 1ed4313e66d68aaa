#include "transfer/LocalFiles.h"

#include <cerrno>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace qvn::transfer {

namespace {

[[noreturn]] void cannotCreate(const std::string& pathText, int code)
{
    throw platform::FileError("Cannot create file \"" + pathText + "\". " + systemErrorMessage(code), code, pathText);
}

// Writes a download under a temporary name and flushes it to the disk as it
// arrives, a window behind, so the sync that makes it complete has little
// left to do. Commit gives it its name; otherwise it is removed.
class FileSink : public net::DataSink {
public:
    FileSink(std::string temporary, std::string target)
        : temporary_(std::move(temporary)), target_(std::move(target)),
          file_(platform::File::open(temporary_, platform::Access::Write, platform::Share::Exclusive))
    {
    }
    ~FileSink() override
    {
        if (committed_)
            return;
        try {
            file_.close();
        } catch (const platform::FileError&) {
            // The file goes anyway.
        }
        platform::deleteFile(temporary_);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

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

    void commit() override
    {
        file_.sync();
        file_.close();
        if (!platform::renameNoReplace(temporary_, target_))
            cannotCreate(target_, errno);
        committed_ = true;
        const std::string folder = platform::extractFilePath(target_);
        if (!platform::syncFolder(folder.empty() ? "." : folder))
            cannotCreate(target_, errno);
    }

private:
    static constexpr std::int64_t window = 8 << 20;
    std::string temporary_;
    std::string target_;
    platform::File file_;
    std::int64_t written_ = 0;
    std::int64_t flushed_ = 0;  // writing to the disk started up to here
    std::int64_t previous_ = 0; // on the disk up to here once the last window settled
    bool committed_ = false;
};

} // namespace

FileSource::FileSource(platform::File& file) : file_(file), expected_(static_cast<std::uint64_t>(file.size()))
{
}

std::size_t FileSource::read(char* buffer, std::size_t size)
{
    started_ = true;
    const std::uint64_t left = expected_ - done_;
    const std::size_t wanted = left < size ? static_cast<std::size_t>(left) : size;
    if (wanted == 0) {
        checkUnchanged();
        return 0;
    }
    const std::size_t count = file_.read(buffer, wanted);
    done_ += count;
    if (count < wanted)
        checkUnchanged();
    return count;
}

void FileSource::checkUnchanged()
{
    char extra = 0;
    const bool grew = file_.read(&extra, 1) != 0;
    const auto now = static_cast<std::uint64_t>(file_.size());
    if (done_ != expected_ || grew || now != expected_)
        throw FileChangedError("The file \"" + file_.pathText() + "\" changed while it was sent: " +
                                   std::to_string(expected_) + " bytes when opened, " + std::to_string(now) +
                                   " now, " + std::to_string(done_) + " read.",
                               0, file_.pathText());
}

bool LocalDownloadTarget::exists() const
{
    return platform::fileExists(pathText_) || platform::directoryExists(pathText_);
}

std::unique_ptr<net::DataSink> LocalDownloadTarget::create()
{
    std::string temporary;
    try {
        temporary = platform::createTempFile(platform::extractFilePath(platform::expandPathText(pathText_)), "~qvn");
    } catch (const platform::FileError& error) {
        cannotCreate(pathText_, error.systemCode());
    }
    try {
        return std::make_unique<FileSink>(temporary, pathText_);
    } catch (...) {
        platform::deleteFile(temporary);
        throw;
    }
}

} // namespace qvn::transfer

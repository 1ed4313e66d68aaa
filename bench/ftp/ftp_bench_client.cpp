// Runs one transfer with the FTP client, the way the program's downloads and
// uploads do (binary type, passive mode, a download made durable before it
// counts), and prints the peak resident memory in KiB.
//
//   qvn_ftp_bench get|put HOST PORT USER LOCAL REMOTE
// The password comes from the environment variable QVN_FTP_PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "net/FtpClient.h"
#include "net/FtpError.h"

namespace {

using namespace qvn::net;

class Descriptor {
public:
    Descriptor(const char* path, int flags) : fd_(::open(path, flags, 0644))
    {
        if (fd_ < 0)
            throw std::runtime_error(std::string("cannot open ") + path + ": " + std::strerror(errno));
    }
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

class FileSource : public DataSource {
public:
    explicit FileSource(const char* path) : file_(path, O_RDONLY) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        const ssize_t count = ::read(file_.fd(), buffer, size);
        if (count < 0)
            throw std::runtime_error(std::strerror(errno));
        return static_cast<std::size_t>(count);
    }

private:
    Descriptor file_;
};

class FileSink : public DataSink {
public:
    explicit FileSink(const char* path) : file_(path, O_WRONLY | O_CREAT | O_EXCL) {}
    void write(const char* data, std::size_t size) override
    {
        while (size > 0) {
            const ssize_t count = ::write(file_.fd(), data, size);
            if (count < 0)
                throw std::runtime_error(std::strerror(errno));
            data += count;
            size -= static_cast<std::size_t>(count);
        }
    }
    void commit() override
    {
        if (::fsync(file_.fd()) != 0)
            throw std::runtime_error(std::strerror(errno));
    }

private:
    Descriptor file_;
};

class FileTarget : public DownloadTarget {
public:
    explicit FileTarget(const char* path) : path_(path) {}
    bool exists() const override { return ::access(path_, F_OK) == 0; }
    std::unique_ptr<DataSink> create() override { return std::make_unique<FileSink>(path_); }

private:
    const char* path_;
};

int run(int argc, char** argv)
{
    if (argc != 7 || (std::strcmp(argv[1], "get") != 0 && std::strcmp(argv[1], "put") != 0)) {
        std::fprintf(stderr, "usage: %s get|put HOST PORT USER LOCAL REMOTE\n", argv[0]);
        return 2;
    }
    const char* password = std::getenv("QVN_FTP_PASSWORD");
    FtpServer server{argv[2], static_cast<std::uint16_t>(std::stoul(argv[3])), argv[4], FtpTls::None};
    FtpClient client;
    client.setTransferType(TransferType::Binary);
    client.connect(server, password != nullptr ? password : "");
    if (std::strcmp(argv[1], "get") == 0) {
        FileTarget target(argv[5]);
        client.retrieve(argv[6], target);
    } else {
        FileSource source(argv[5]);
        client.store(source, argv[6]);
    }
    client.disconnect();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kib %ld\n", usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

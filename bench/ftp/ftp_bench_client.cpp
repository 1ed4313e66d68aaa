// Runs one transfer with the FTP client and the transfers' local files, the
// way the program's downloads and uploads do (binary type, passive mode; a
// download under a temporary name, checked against the server's size and
// flushed with its folder before it gets its name; an upload read at its size
// when opened and compared with the server's size afterwards), and prints
// the peak resident memory in KiB.
//
//   qvn_ftp_bench get|put HOST PORT USER LOCAL REMOTE
// The password comes from the environment variable QVN_FTP_PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "net/FtpClient.h"
#include "net/FtpError.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "transfer/LocalFiles.h"

namespace {

using namespace qvn;
using namespace qvn::net;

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
    const std::string local = platform::pathTextOf(argv[5]);
    // REMOTE may name a folder: "pub/remote.bin".
    std::string remote = argv[6];
    if (const auto slash = remote.rfind('/'); slash != std::string::npos) {
        client.changeDir(remote.substr(0, slash));
        remote.erase(0, slash + 1);
    }
    if (std::strcmp(argv[1], "get") == 0) {
        transfer::LocalDownloadTarget target(local);
        if (client.retrieve(remote, target).verifiedBy == SizeSource::None)
            throw FtpError("The server told no size to check the download against.");
    } else {
        platform::File file = platform::File::open(local, platform::Access::Read, platform::Share::Exclusive);
        transfer::FileSource source(file);
        const std::uint64_t sent = client.store(source, remote);
        const auto held = client.remoteSize(remote);
        if (held && held->bytes != sent)
            throw FtpError("The server holds a different size.");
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

// Runs one transfer with the FTP client and the transfers' local files, the
// way the program's downloads and uploads do (binary type, passive mode; a
// download under a temporary name, checked against the server's size and
// hash and flushed with its folder before it gets its name; an upload under a
// temporary name on the server, read as the file was when opened, checked
// against the server's size and hash, then renamed), and prints the peak
// resident memory in KiB. Two variants take steps away, to measure them:
// "put-plain" stores under the real name with the size check only (no
// temporary name, no rename), "put-nohash" skips the hash step.
//
//   qvn_ftp_bench get|put|put-plain|put-nohash HOST PORT USER LOCAL REMOTE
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
#include "transfer/AtomicUpload.h"
#include "transfer/LocalFiles.h"
#include "transfer/TransferLog.h"

namespace {

using namespace qvn;
using namespace qvn::net;

int run(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 7 || (mode != "get" && mode != "put" && mode != "put-plain" && mode != "put-nohash")) {
        std::fprintf(stderr, "usage: %s get|put|put-plain|put-nohash HOST PORT USER LOCAL REMOTE\n", argv[0]);
        return 2;
    }
    const char* password = std::getenv("QVN_FTP_PASSWORD");
    FtpServer server{argv[2], static_cast<std::uint16_t>(std::stoul(argv[3])), argv[4], FtpTls::None};
    FtpClient client;
    client.setTransferType(TransferType::Binary);
    client.connect(server, password != nullptr ? password : "");
    if (mode == "put-plain" || mode == "put-nohash")
        client.setHashChecks(false);
    const std::string local = platform::pathTextOf(argv[5]);
    // REMOTE may name a folder: "pub/remote.bin".
    std::string remote = argv[6];
    if (const auto slash = remote.rfind('/'); slash != std::string::npos) {
        client.changeDir(remote.substr(0, slash));
        remote.erase(0, slash + 1);
    }
    if (mode == "get") {
        transfer::LocalDownloadTarget target(local);
        if (!client.retrieve(remote, target).check.verified())
            throw FtpError("The server told no size to check the download against.");
    } else {
        platform::File file = platform::File::open(local, platform::Access::Read, platform::Share::Exclusive);
        const platform::FileIdentity opened = file.identity();
        if (mode == "put-plain") {
            transfer::FileSource source(file, opened);
            client.checkStored(remote, client.store(source, remote));
        } else {
            const transfer::TransferLog noLog("");
            transfer::AtomicUpload upload(client, noLog, {});
            upload.send(file, opened, remote);
        }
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

// The fetch command's promise under faults, end to end: the real qvnlink
// fetch as a child process, a real FTP server behind a proxy that cuts,
// stalls or rewrites the traffic, kills and reruns. Whatever happens, every
// file is on the server or complete on the local disk (or both), no partial
// file ever carries a real name, and the exit status is 0 only when every
// file was fetched and deleted.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "platform/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/FtpFaultProxy.h"
#include "support/FtpServerProcess.h"
#include "support/OperatorSettings.h"
#include "support/TempDrive.h"

namespace qvn::commands {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::FtpFaultProxy;
using test::TempDrive;

std::string patterned(std::size_t size, unsigned seed)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(((i + seed) * 2654435761u) >> 24);
    return data;
}

class FetchInvariant : public ::testing::Test {
protected:
    FetchInvariant() : ftpRoot_(drive_.root() + "/ftp"), server_(serverOptions(ftpRoot_))
    {
        c_ = drive_.mapDrive('C');
        fs::create_directories(c_ / "qvn");
        fs::create_directories(outgoing());
        for (const auto& [name, content] : files_)
            TempDrive::writeFile((outgoing() / name).string(), content);
    }

    static test::FtpServerProcess::Options serverOptions(const std::string& root)
    {
        fs::create_directories(root);
        test::FtpServerProcess::Options options;
        options.root = root;
        return options;
    }

    fs::path outgoing() const { return fs::path(ftpRoot_) / "qvn" / "for_download"; }
    fs::path downloads() const { return c_ / "qvn" / "for_download"; }

    // qvnlink fetch against a port, the challenge answered; running.
    std::unique_ptr<ChildProcess> startFetch(std::uint16_t port, int idleTimeout = 120)
    {
        const std::string config = drive_.root() + "/qvnlink.ini";
        const std::string settings = "[Challenge]\nSliceStart = 1\nMultiplier = 1\n"
                                     "[Scramble]\nKey = 4660\nMultiplier = 52845\nAddend = 22719\n"
                                     "[Connection]\nFtpHost = " + test::scrambledHex("127.0.0.1") +
                                     "\nFtpUser = " + test::scrambledHex("qvn") +
                                     "\nFtpPassword = " + test::scrambledHex("s3cret") +
                                     "\nFtpPort = " + std::to_string(port) +
                                     "\nIdleTimeout = " + std::to_string(idleTimeout) +
                                     "\n[Drives]\nC = " + c_.string() + "\n";
        TempDrive::writeFile(config, settings);
        ::chmod(config.c_str(), 0600);
        auto child = std::make_unique<ChildProcess>(
            std::vector<std::string>{platform::executableDirectory() + "/qvnlink", "--config", config, "fetch"},
            std::vector<std::string>{"XDG_STATE_HOME=" + drive_.root() + "/state"});
        // "Cod....3\n<number> [0]: ": the answer is the number's first three digits.
        const std::string prompt = child->readUntil(" [0]: ");
        const auto end = prompt.rfind(" [0]: ");
        const auto start = prompt.rfind('\n', end);
        EXPECT_NE(end, std::string::npos) << prompt;
        const std::string number = prompt.substr(start + 1, end - start - 1);
        child->write(std::to_string(std::stoi(number.substr(0, 3))) + "\n");
        child->closeInput();
        return child;
    }

    int fetch(std::uint16_t port, int idleTimeout = 120)
    {
        const auto child = startFetch(port, idleTimeout);
        const std::optional<int> status = child->wait();
        EXPECT_TRUE(status.has_value()) << "qvnlink fetch did not end";
        errors_ = child->errorOutput();
        return status.value_or(-1);
    }

    // Every local file of a name under the download folder and its kept
    // batches.
    std::vector<fs::path> localCopies(const std::string& name) const
    {
        std::vector<fs::path> copies;
        for (const fs::path& top : {downloads(), fs::path(downloads().string() + ".previous")}) {
            if (!fs::exists(top))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(top))
                if (entry.is_regular_file() && entry.path().filename() == name)
                    copies.push_back(entry.path());
        }
        return copies;
    }

    // The promise; true when every file was fetched and deleted. A server
    // that tells no size at all leaves copies nothing could check: they are
    // kept under their names, and the server keeps its copy too.
    bool holdsAndTellsWhetherComplete(bool unchecked = false) const
    {
        bool complete = true;
        for (const auto& [name, content] : files_) {
            SCOPED_TRACE(name);
            const bool onServer = fs::exists(outgoing() / name);
            if (onServer) {
                EXPECT_TRUE(TempDrive::readFile((outgoing() / name).string()) == content) << "server copy changed";
            }
            bool whole = false;
            for (const fs::path& copy : localCopies(name)) {
                const bool same = TempDrive::readFile(copy.string()) == content;
                EXPECT_TRUE(same || (unchecked && onServer)) << "a partial or wrong file under a real name: " << copy;
                whole = whole || same;
            }
            EXPECT_TRUE(onServer || whole) << "the file is lost";
            complete = complete && whole && !onServer;
        }
        return complete;
    }

    TempDrive drive_;
    fs::path c_;
    std::string errors_; // the standard error of the last fetch
    std::string ftpRoot_;
    test::FtpServerProcess server_;
    std::map<std::string, std::string> files_ = {{"a.bin", patterned(200000, 1)},
                                                 {"b.bin", patterned(3000000, 2)},
                                                 {"c.bin", "tiny"},
                                                 {"README", "no dot"}};
};

struct FaultRow {
    const char* name;
    std::vector<std::string> faults;
    int idleTimeout;
    bool unchecked = false; // the server tells no size at all
};

void PrintTo(const FaultRow& row, std::ostream* out)
{
    *out << row.name;
}

class FetchUnderFaults : public FetchInvariant, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(FetchUnderFaults, NoFileIsLostAndTheStatusTellsTheTruth)
{
    const FtpFaultProxy proxy(server_.port(), GetParam().faults);
    const int status = fetch(proxy.port(), GetParam().idleTimeout);
    const bool complete = holdsAndTellsWhetherComplete(GetParam().unchecked);
    EXPECT_EQ(status == 0, complete) << "exit status " << status;
    EXPECT_TRUE(status == 0 || status == 1) << status;
    EXPECT_EQ(complete, GetParam().faults.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FetchUnderFaults,
    ::testing::Values(FaultRow{"clean", {}, 120},
                      FaultRow{"dataCutWithoutSize", {"refuse,SIZE,*", "cut-data,RETR,b.bin,1000000"}, 120},
                      FaultRow{"dataCutNothingToCheck",
                               {"refuse,SIZE,*", "refuse,MLST,*", "refuse,LIST,*", "cut-data,RETR,b.bin,1000000"},
                               120, true},
                      FaultRow{"dataReset", {"reset-data,RETR,b.bin,1000000"}, 120},
                      FaultRow{"controlCut", {"cut-control,RETR,b.bin,1000000"}, 120},
                      FaultRow{"deleteReplyLost", {"lose-reply,DELE,a.bin"}, 120},
                      FaultRow{"sizeLies", {"lie-size,SIZE,b.bin,1000"}, 120},
                      FaultRow{"stall", {"stall,RETR,b.bin,1000000"}, 2}),
    [](const ::testing::TestParamInfo<FaultRow>& row) { return std::string(row.param.name); });

struct KillRow {
    const char* name;
    const char* fault;
    const char* moment; // the proxy's event after which the process is killed
    int signal;
};

void PrintTo(const KillRow& row, std::ostream* out)
{
    *out << row.name;
}

class FetchKilled : public FetchInvariant, public ::testing::WithParamInterface<KillRow> {};

TEST_P(FetchKilled, ARerunFetchesTheRestAndLosesNothing)
{
    {
        FtpFaultProxy proxy(server_.port(), {GetParam().fault});
        const auto child = startFetch(proxy.port());
        ASSERT_TRUE(proxy.waitFor(GetParam().moment)) << GetParam().moment;
        child->signal(GetParam().signal);
        const std::optional<int> status = child->wait();
        ASSERT_TRUE(status.has_value());
        // Ctrl-C cancels and says so; a kill is a kill.
        EXPECT_EQ(*status, GetParam().signal == SIGINT ? 130 : 128 + SIGKILL);
    }
    EXPECT_FALSE(holdsAndTellsWhetherComplete());
    EXPECT_EQ(fetch(server_.port()), 0);
    EXPECT_TRUE(holdsAndTellsWhetherComplete());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, FetchKilled,
    ::testing::Values(KillRow{"midFile", "stall,RETR,b.bin,1000000", "held RETR b.bin", SIGKILL},
                      KillRow{"beforeDelete", "hold,DELE,a.bin", "held DELE a.bin", SIGKILL},
                      KillRow{"deleteUnanswered", "hold-reply,DELE,a.bin", "held DELE a.bin", SIGKILL},
                      KillRow{"interruptedMidFile", "stall,RETR,b.bin,1000000", "held RETR b.bin", SIGINT}),
    [](const ::testing::TestParamInfo<KillRow>& row) { return std::string(row.param.name); });

// A disk that fills up mid-file: a small file system mounted for the test
// (root only; skipped elsewhere).
TEST_F(FetchInvariant, AFullDiskEndsTheRunAndLosesNothing)
{
    const std::string qvn = (c_ / "qvn").string();
    if (::geteuid() != 0 || ::mount("tmpfs", qvn.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "a small file system can be mounted only as root";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{qvn};
    EXPECT_EQ(fetch(server_.port()), 1);
    EXPECT_FALSE(holdsAndTellsWhetherComplete());
    EXPECT_TRUE(fs::exists(outgoing() / "b.bin"));
    // Regression: the message named the temporary file, not the one fetched.
    EXPECT_NE(errors_.find("Cannot write file \"c:\\qvn\\for_download\\b.bin\". No space left on device"),
              std::string::npos)
        << errors_;
    EXPECT_EQ(errors_.find("~qvn"), std::string::npos) << errors_;
}

} // namespace
} // namespace qvn::commands

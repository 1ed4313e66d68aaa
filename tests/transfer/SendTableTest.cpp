// The send's promise on the four real servers the vendor may run (vsftpd,
// proftpd with its digest module, pure-ftpd storing atomically, pyftpdlib),
// the same table on each: the server holds the file complete under its name,
// or its earlier copy as it was, never a part under the real name, and no
// temporary of ours is left behind.
#include "transfer/FtpTransfers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "support/FtpFaultProxy.h"
#include "support/FtpServerProcess.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::transfer {
namespace {

namespace fs = std::filesystem;
using test::FtpServerKind;
using test::FtpServerProcess;
using test::TempDrive;
using Held = std::map<std::string, std::string>;

std::string patterned(std::size_t size, unsigned seed)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(((i + seed) * 2654435761u) >> 24);
    return data;
}

class SendTable : public ::testing::TestWithParam<FtpServerKind> {
protected:
    SendTable() { drive_.mapDrive('C'); }

    // The server, with the incoming folder holding what is given.
    void startServer(const Held& incoming = {})
    {
        const std::string reason = FtpServerProcess::unavailable(GetParam());
        if (!reason.empty())
            GTEST_SKIP() << reason;
        for (const auto& [name, content] : incoming)
            TempDrive::writeFile(root() + "/qvn/" + name, content);
        fs::create_directories(root() + "/qvn");
        FtpServerProcess::Options options;
        options.root = root();
        options.kind = GetParam();
        server_.emplace(options);
    }
    std::string root() const { return drive_.root() + "/ftp"; }
    std::string local(const std::string& content)
    {
        TempDrive::writeFile(drive_.host("C:\\data\\report.pdf"), content);
        return "C:\\data\\report.pdf";
    }
    bool send(std::uint16_t port, std::string* failure = nullptr)
    {
        FtpTransfers form(ui_, FtpConnectionOptions{port, net::FtpTls::None, {}, log()});
        const bool sent = form.UploadFile("127.0.0.1", server_->user(), "s3cret", "C:\\data\\report.pdf");
        if (failure != nullptr)
            *failure = form.lastReport().failure;
        EXPECT_TRUE(sent || !form.lastReport().failure.empty());
        return sent;
    }
    // What the incoming folder holds, each file read whole.
    Held held() const
    {
        Held files;
        for (const auto& entry : fs::directory_iterator(root() + "/qvn"))
            files[entry.path().filename().string()] = TempDrive::readFile(entry.path().string());
        return files;
    }
    std::string log() const { return drive_.root() + "/state/transfer.log"; }

    TempDrive drive_;
    std::optional<FtpServerProcess> server_;
    test::ScriptedUi ui_;
};

TEST_P(SendTable, ANewFileArrivesWholeUnderItsName)
{
    startServer();
    const std::string content = patterned(3 << 20, 1);
    local(content);
    EXPECT_TRUE(send(server_->port()));
    EXPECT_TRUE(held() == (Held{{"report.pdf", content}}));
    // Where the server tells a content hash, the copy was checked by it too.
    const std::string checked = GetParam() == FtpServerKind::Proftpd ? "checked against SIZE and SHA-256"
                                                                     : "checked against SIZE";
    EXPECT_NE(TempDrive::readFile(log()).find(checked), std::string::npos) << TempDrive::readFile(log());
}

TEST_P(SendTable, AnEarlierCopyIsReplacedOnlyByACompleteNewOne)
{
    startServer({{"report.pdf", "the earlier copy"}, {"other.pdf", "untouched"}});
    const std::string content = patterned(1 << 20, 2);
    local(content);
    EXPECT_TRUE(send(server_->port()));
    EXPECT_TRUE(held() == (Held{{"other.pdf", "untouched"}, {"report.pdf", content}}));
}

// Regression: a file saved again in place, at the same size, while it was
// sent reached the server torn (the first megabytes old, the rest new) and
// was called sent. Now it is sent whole as it was, or not at all.
TEST_P(SendTable, AFileSavedAgainWhileItIsSentIsNeverTorn)
{
    startServer({{"report.pdf", "the earlier copy"}});
    const std::string before = patterned(64 << 20, 3);
    const std::string after = patterned(64 << 20, 4);
    const std::string host = drive_.host(local(before));
    bool sent = false;
    std::string failure;
    std::thread sender([&] { sent = send(server_->port(), &failure); });
    // Saved again once the server has the first bytes of the upload.
    bool rewritten = false;
    for (int i = 0; i < 20000 && !rewritten; ++i) {
        for (const auto& entry : fs::directory_iterator(root() + "/qvn"))
            if (entry.path().filename().string().rfind("~qvn", 0) == 0 && fs::file_size(entry.path()) > 0) {
                std::ofstream(host, std::ios::binary | std::ios::in | std::ios::out) << after;
                rewritten = true;
                break;
            }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    sender.join();
    const Held files = held();
    if (sent) {
        // The whole file went up before it changed.
        EXPECT_TRUE(files == (Held{{"report.pdf", before}})) << "the server holds a torn copy";
        return;
    }
    EXPECT_NE(failure.find("changed while it was sent"), std::string::npos) << failure;
    EXPECT_TRUE(files == (Held{{"report.pdf", "the earlier copy"}}));
}

// Regression: when the control connection dropped during STOR, a part of
// the file stayed on the server under its real name and nobody was told.
TEST_P(SendTable, AConnectionCutDuringTheUploadLeavesNothingButTheEarlierCopy)
{
    startServer({{"report.pdf", "the earlier copy"}});
    local(patterned(8 << 20, 5));
    const test::FtpFaultProxy proxy(server_->port(), {"cut-control,STOR,*,3000000"});
    std::string failure;
    EXPECT_FALSE(send(proxy.port(), &failure));
    EXPECT_EQ(failure.rfind("\"C:\\data\\report.pdf\" was not sent: ", 0), 0u) << failure;
    // The temporary went on a new connection.
    for (int i = 0; i < 100 && held().size() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server's own session ends
    EXPECT_TRUE(held() == (Held{{"report.pdf", "the earlier copy"}}));
    EXPECT_NE(TempDrive::readFile(log()).find("the temporary copy removed"), std::string::npos)
        << TempDrive::readFile(log());
}

INSTANTIATE_TEST_SUITE_P(Servers, SendTable,
                         ::testing::Values(FtpServerKind::Vsftpd, FtpServerKind::Proftpd, FtpServerKind::PureFtpd,
                                           FtpServerKind::Pyftpdlib),
                         [](const ::testing::TestParamInfo<FtpServerKind>& kind) {
                             std::string name = test::nameOf(kind.param);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
} // namespace qvn::transfer

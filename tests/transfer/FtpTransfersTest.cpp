// The transfer operations against a real FTP server, on local files through
// the drive map.
#include "transfer/FtpTransfers.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/FtpError.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "support/FtpServerProcess.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::transfer {
namespace {

namespace fs = std::filesystem;
using test::FtpServerProcess;
using test::ScriptedUi;
using test::TempDrive;
using Names = std::set<std::string>;

Names namesIn(const fs::path& folder)
{
    return TempDrive::namesIn(folder.string());
}

class FtpTransfersTest : public ::testing::Test {
protected:
    FtpTransfersTest() : ftpRoot_(drive_.root() + "/ftp"), server_(serverOptions(ftpRoot_))
    {
        drive_.mapDrive('C');
        drive_.mapDrive('D');
        fs::create_directories(ftpRoot_ / "qvn" / "for_download");
    }

    static FtpServerProcess::Options serverOptions(const fs::path& root)
    {
        fs::create_directories(root);
        FtpServerProcess::Options options;
        options.root = root.string();
        return options;
    }

    FtpTransfers transfers(std::vector<std::string>* listed = nullptr)
    {
        return FtpTransfers(ui_, FtpConnectionOptions{server_.port(), net::FtpTls::None},
                            [listed](const std::vector<std::string>& names) {
                                if (listed != nullptr)
                                    listed->insert(listed->end(), names.begin(), names.end());
                            });
    }

    void serve(const std::string& name, const std::string& content) const
    {
        TempDrive::writeFile((ftpRoot_ / "qvn" / "for_download" / name).string(), content);
    }
    fs::path outgoing() const { return ftpRoot_ / "qvn" / "for_download"; }
    fs::path localDownloads() const { return drive_.host("C:\\qvn\\for_download"); }

    TempDrive drive_;
    fs::path ftpRoot_;
    FtpServerProcess server_;
    ScriptedUi ui_;
};

TEST_F(FtpTransfersTest, UploadStoresTheFileUnderItsNamePart)
{
    const struct {
        const char* localPath;
        const char* hostFile;
    } cases[] = {{"C:\\data\\report.pdf", "C:\\data\\report.pdf"}, {"D:report.pdf", "D:\\report.pdf"}};
    for (const auto& c : cases) {
        TempDrive::writeFile(drive_.host(c.hostFile), std::string("%PDF\r\n\0x", 9));
        EXPECT_TRUE(transfers().UploadFile("127.0.0.1", "qvn", "s3cret", c.localPath)) << c.localPath;
        EXPECT_EQ(TempDrive::readFile((ftpRoot_ / "qvn" / "report.pdf").string()), std::string("%PDF\r\n\0x", 9));
        fs::remove(ftpRoot_ / "qvn" / "report.pdf");
    }
}

TEST_F(FtpTransfersTest, UploadOfAFileHeldOpenGivesFalseWithoutConnecting)
{
    TempDrive::writeFile(drive_.host("C:\\data\\held.zip"), "zip");
    const platform::File held =
        platform::File::open("C:\\data\\held.zip", platform::Access::Read, platform::Share::DenyNone);
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor listener(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    FtpTransfers form(ui_, FtpConnectionOptions{listener.local_endpoint().port(), net::FtpTls::None});
    EXPECT_FALSE(form.UploadFile("127.0.0.1", "qvn", "s3cret", "C:\\data\\held.zip"));
    EXPECT_FALSE(form.UploadFile("127.0.0.1", "qvn", "s3cret", "C:\\data\\missing.zip"));
    listener.non_blocking(true);
    boost::asio::ip::tcp::socket incoming(context);
    boost::system::error_code ec;
    listener.accept(incoming, ec);
    EXPECT_EQ(ec, boost::asio::error::would_block);
}

TEST_F(FtpTransfersTest, UploadWithARejectedLogInGivesFalseAndShowsNothing)
{
    TempDrive::writeFile(drive_.host("C:\\data\\a.pdf"), "a");
    EXPECT_FALSE(transfers().UploadFile("127.0.0.1", "qvn", "wrong", "C:\\data\\a.pdf"));
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_FALSE(fs::exists(ftpRoot_ / "qvn" / "a.pdf"));
}

TEST_F(FtpTransfersTest, DownloadAllFetchesAndDeletesEveryFile)
{
    serve("a.gbk", "first");
    serve("b.pdf", std::string("bin\r\n\0\n", 8));
    serve("c.zip", "");
    serve("README", "no dot"); // a Unix server's own "*.*" would miss it
    fs::create_directories(drive_.host("C:\\qvn"));
    std::vector<std::string> listed;
    EXPECT_TRUE(transfers(&listed).DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_EQ(Names(listed.begin(), listed.end()), (Names{"README", "a.gbk", "b.pdf", "c.zip"}));
    EXPECT_EQ(TempDrive::readFile(drive_.host("C:\\qvn\\for_download\\b.pdf")), std::string("bin\r\n\0\n", 8));
    EXPECT_EQ(TempDrive::readFile(drive_.host("C:\\qvn\\for_download\\a.gbk")), "first");
    EXPECT_EQ(TempDrive::readFile(drive_.host("C:\\qvn\\for_download\\README")), "no dot");
    EXPECT_EQ(namesIn(localDownloads()), (Names{"README", "a.gbk", "b.pdf", "c.zip"}));
    EXPECT_TRUE(namesIn(outgoing()).empty());
    EXPECT_TRUE(ui_.messages().empty());
}

// Regression: every run emptied the download folder by deleting, so a rerun
// after a failed run destroyed files already deleted on the server.
TEST_F(FtpTransfersTest, ARerunKeepsTheEarlierBatchAside)
{
    serve("first.pdf", "batch one");
    fs::create_directories(drive_.host("C:\\qvn"));
    EXPECT_TRUE(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"));
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\sub\\note.txt"), "deep");
    serve("second.pdf", "batch two");
    FtpTransfers form = transfers();
    EXPECT_TRUE(form.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_EQ(namesIn(localDownloads()), Names{"second.pdf"});
    ASSERT_TRUE(form.lastReport().keptBatch.has_value());
    const std::string kept = drive_.host(*form.lastReport().keptBatch);
    EXPECT_EQ(fs::path(kept).parent_path(), fs::path(drive_.host("C:\\qvn\\for_download.previous")));
    EXPECT_EQ(TempDrive::readFile(kept + "/first.pdf"), "batch one");
    EXPECT_EQ(TempDrive::readFile(kept + "/sub/note.txt"), "deep");

    // An empty folder leaves no batch; a third run in the same second gets
    // a batch of its own.
    FtpTransfers empty = transfers();
    EXPECT_FALSE(empty.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_EQ(namesIn(fs::path(kept).parent_path()).size(), 2u);
    EXPECT_TRUE(namesIn(localDownloads()).empty());
    EXPECT_FALSE(empty.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_EQ(namesIn(fs::path(kept).parent_path()).size(), 2u);
}

TEST_F(FtpTransfersTest, ALargeFileArrivesWholeThroughTheFlushWindow)
{
    // Larger than a few flush windows and not a multiple of one.
    std::string large(20 * 1024 * 1024 + 12345, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 2654435761u) >> 24);
    serve("large.bin", large);
    fs::create_directories(drive_.host("C:\\qvn"));
    EXPECT_TRUE(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_TRUE(TempDrive::readFile(drive_.host("C:\\qvn\\for_download\\large.bin")) == large);
    EXPECT_TRUE(namesIn(outgoing()).empty());
}

TEST_F(FtpTransfersTest, DownloadAllOfAnEmptyFolderEmptiesTheLocalOneAndGivesFalse)
{
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\left.txt"), "x");
    FtpTransfers form = transfers();
    EXPECT_FALSE(form.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_TRUE(namesIn(localDownloads()).empty());
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_TRUE(form.lastReport().complete());
}

TEST_F(FtpTransfersTest, PerFileErrorsAreShownAndTheOthersFetched)
{
    serve("a.txt", "a");
    serve("b.txt", "b");
    fs::create_directory(outgoing() / "folder");
    // A leftover that cannot be moved aside: another program holds it open.
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\b.txt"), "old b");
    const platform::File held =
        platform::File::open("C:\\qvn\\for_download\\b.txt", platform::Access::Read, platform::Share::DenyNone);
    ui_.expectMessage("FTP-Eroare\nDestination file already exists.");
    ui_.expectMessage("FTP-Eroare\nIs a directory.");
    FtpTransfers form = transfers();
    EXPECT_TRUE(form.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_EQ(namesIn(outgoing()), (Names{"b.txt", "folder"}));
    EXPECT_EQ(TempDrive::readFile(drive_.host("C:\\qvn\\for_download\\b.txt")), "old b");
    // Regression: the failed folder left an empty local file under its name.
    EXPECT_EQ(namesIn(localDownloads()), (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(form.lastReport().summary(),
              "1 fetched, 2 failed: \"b.txt\" (Destination file already exists.), \"folder\" (Is a directory.)");
    EXPECT_FALSE(form.lastReport().complete());
    EXPECT_TRUE(ui_.scriptDone());
}

TEST_F(FtpTransfersTest, WithoutTheLocalParentTheFirstFileEndsTheRun)
{
    // "C:\qvn" is missing, so "C:\qvn\for_download\" cannot be created.
    EXPECT_FALSE(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"));
    serve("a.txt", "a");
    EXPECT_THROW(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"), platform::FileError);
    EXPECT_EQ(namesIn(outgoing()), Names{"a.txt"});
    EXPECT_FALSE(fs::exists(drive_.host("C:\\qvn")));
}

TEST_F(FtpTransfersTest, AMissingRemoteFolderLeavesBeforeThePurge)
{
    fs::remove_all(outgoing());
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\keep.txt"), "k");
    EXPECT_THROW(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"), net::FtpReplyError);
    EXPECT_EQ(namesIn(localDownloads()), Names{"keep.txt"});
}

TEST_F(FtpTransfersTest, AFailedLogInLeavesTheDownloadWithTheLocalFolderMade)
{
    fs::create_directories(drive_.host("C:\\qvn"));
    serve("a.txt", "a");
    EXPECT_THROW(transfers().DownloadAll("127.0.0.1", "qvn", "wrong"), net::FtpReplyError);
    EXPECT_TRUE(fs::is_directory(localDownloads()));
    EXPECT_EQ(namesIn(outgoing()), Names{"a.txt"});
    // The server answers a failed log-in after seconds; the progress box was
    // kept up to date meanwhile.
    EXPECT_GT(ui_.transferUpdates(), 0);
}

TEST_F(FtpTransfersTest, DownloadFolderUsesTheGivenFolders)
{
    fs::create_directories(ftpRoot_ / "other");
    TempDrive::writeFile((ftpRoot_ / "other" / "t.txt").string(), "text\r\n");
    fs::create_directories(drive_.host("D:\\in"));
    std::vector<std::string> listed;
    EXPECT_TRUE(transfers(&listed).DownloadFolder("127.0.0.1", "qvn", "s3cret", "other", "D:\\in\\"));
    EXPECT_EQ(listed, std::vector<std::string>{"t.txt"});
    EXPECT_EQ(TempDrive::readFile(drive_.host("D:\\in\\t.txt")), "text\r\n");
    EXPECT_FALSE(fs::exists(ftpRoot_ / "other" / "t.txt"));
}

} // namespace
} // namespace qvn::transfer

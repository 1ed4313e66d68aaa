// The transfer operations against a real FTP server, on local files through
// the drive map.
#include "transfer/FtpTransfers.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/FtpError.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "transfer/LocalFiles.h"
#include "support/FtpFaultProxy.h"
#include "support/FtpServerProcess.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"
#if !defined(_WIN32)
#include "support/TmpfsMount.h"
#endif

namespace qvn::transfer {
namespace {

namespace fs = std::filesystem;
using test::FtpServerProcess;
using test::ScriptedUi;
using test::TempDrive;
using Names = std::set<std::string>;

// Gives a set, so a comparison does not depend on the order in which the folder lists its entries.
// Subfolders count as entries too.
Names namesIn(const fs::path& folder)
{
    return TempDrive::namesIn(folder.string());
}

// Gives each test a server process of its own, whose root lies inside the same temporary drive
// tree as the mapped C: and D:. Tests put files straight onto the server's disk, run an operation
// through transfers(), then look at both sides on disk, so nothing they check depends on a second
// FTP client.
class FtpTransfersTest : public ::testing::Test {
protected:
    // The initialisers lean on each other: ftpRoot_ needs drive_, and server_ needs ftpRoot_. They
    // run in the order in which the members are declared, not in the order written here.
    FtpTransfersTest() : ftpRoot_(drive_.root() + "/ftp"), server_(serverOptions(ftpRoot_))
    {
        drive_.mapDrive('C');
        drive_.mapDrive('D');
        fs::create_directories(ftpRoot_ / "qvn" / "for_download");
    }

    // Static because it runs while server_ is still being built. It creates the root folder as a
    // side effect, so that the folder is there before the server process gets its options.
    static FtpServerProcess::Options serverOptions(const fs::path& root)
    {
        fs::create_directories(root);
        FtpServerProcess::Options options;
        options.root = root.string();
        return options;
    }

    // Builds a fresh operation object for each call; port 0 stands for the port of the fixture's
    // own server. Names reported by the listing callback are appended to `listed`, which is held
    // by pointer and must outlive the returned object; with null they are dropped. Objects made
    // here share one log file, so the lines of successive runs in a test collect there.
    FtpTransfers transfers(std::vector<std::string>* listed = nullptr, std::uint16_t port = 0)
    {
        return FtpTransfers(ui_, FtpConnectionOptions{port != 0 ? port : server_.port(), net::FtpTls::None, {}, log()},
                            [listed](const std::vector<std::string>& names) {
                                if (listed != nullptr)
                                    listed->insert(listed->end(), names.begin(), names.end());
                            });
    }

    // Writes into the server's folder on disk, without any FTP command, so the transfer log holds
    // only what the operation under test did.
    void serve(const std::string& name, const std::string& content) const
    {
        TempDrive::writeFile((ftpRoot_ / "qvn" / "for_download" / name).string(), content);
    }
    fs::path outgoing() const { return ftpRoot_ / "qvn" / "for_download"; }
    std::string log() const { return drive_.root() + "/state/transfer.log"; }
    fs::path localDownloads() const { return drive_.host("C:\\qvn\\for_download"); }

    // The order of these members matters: each of the first three is built from the one before it.
    // Destruction runs the other way, so the server object goes before the drive tree that holds
    // its files.
    TempDrive drive_;
    fs::path ftpRoot_;
    FtpServerProcess server_;
    ScriptedUi ui_;
};

TEST_F(FtpTransfersTest, UploadStoresTheFileUnderItsNamePart)
{
    // The second path is relative to the drive, with no backslash after the colon. The name part
    // must still come out as "report.pdf", without the "D:".
    const struct {
        const char* localPath;
        const char* hostFile;
    } cases[] = {{"C:\\data\\report.pdf", "C:\\data\\report.pdf"}, {"D:report.pdf", "D:\\report.pdf"}};
    for (const auto& c : cases) {
        // The explicit length keeps the embedded zero byte, at which a plain C string would end.
        // The 9 bytes are 4 for "%PDF", 2 for the line end, the zero, the "x" and the literal's
        // own terminator.
        TempDrive::writeFile(drive_.host(c.hostFile), std::string("%PDF\r\n\0x", 9));
        EXPECT_TRUE(transfers().UploadFile("127.0.0.1", "qvn", "s3cret", c.localPath)) << c.localPath;
        EXPECT_EQ(TempDrive::readFile((ftpRoot_ / "qvn" / "report.pdf").string()), std::string("%PDF\r\n\0x", 9));
        // Both cases store the same remote name, so the first copy has to go, or the second case
        // could pass on the strength of it.
        fs::remove(ftpRoot_ / "qvn" / "report.pdf");
    }
}

// Both refusals, for a file held open and for a missing one, must come before any network traffic.
// A bare listener takes the server's place to show that no connection was tried.
TEST_F(FtpTransfersTest, UploadOfAFileHeldOpenGivesFalseWithoutConnecting)
{
    TempDrive::writeFile(drive_.host("C:\\data\\held.zip"), "zip");
    // Must stay open until the upload has been tried. The handle itself denies nothing to others,
    // yet the upload is expected to refuse the file.
    const platform::File held =
        platform::File::open("C:\\data\\held.zip", platform::Access::Read, platform::Share::DenyNone);
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor listener(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    FtpTransfers form(ui_, FtpConnectionOptions{listener.local_endpoint().port(), net::FtpTls::None});
    EXPECT_FALSE(form.UploadFile("127.0.0.1", "qvn", "s3cret", "C:\\data\\held.zip"));
    EXPECT_FALSE(form.UploadFile("127.0.0.1", "qvn", "s3cret", "C:\\data\\missing.zip"));
    // The system queues a connection on a listening socket even if nobody accepts it, so a late
    // accept would still find one. Non-blocking mode turns an empty queue into would_block; a
    // blocking accept would wait for ever.
    listener.non_blocking(true);
    boost::asio::ip::tcp::socket incoming(context);
    boost::system::error_code ec;
    listener.accept(incoming, ec);
    EXPECT_EQ(ec, boost::asio::error::would_block);
}

// An upload turns a rejected log-in into false with no message box, whereas DownloadAll lets the
// same refusal out as FtpReplyError.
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
    // Only the parent is made here. DownloadAll creates "for_download" itself, but not the folder
    // above it.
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
    // A file in a subfolder shows that whole trees are moved aside, not just the files at the top
    // level.
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\sub\\note.txt"), "deep");
    serve("second.pdf", "batch two");
    FtpTransfers form = transfers();
    EXPECT_TRUE(form.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_EQ(namesIn(localDownloads()), Names{"second.pdf"});
    ASSERT_TRUE(form.lastReport().keptBatch.has_value());
    // The report gives the batch as a path on the mapped drive; it has to be translated before the
    // host's file functions can use it.
    const std::string kept = drive_.host(*form.lastReport().keptBatch);
    EXPECT_EQ(fs::path(kept).parent_path(), fs::path(drive_.host("C:\\qvn\\for_download.previous")));
    EXPECT_EQ(TempDrive::readFile(kept + "/first.pdf"), "batch one");
    EXPECT_EQ(TempDrive::readFile(kept + "/sub/note.txt"), "deep");

    // An empty folder leaves no batch; a third run in the same second gets
    // a batch of its own.
    FtpTransfers empty = transfers();
    EXPECT_FALSE(empty.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    // The two batches are the one with first.pdf and "sub", and the one this run made for
    // second.pdf. The run gave false because the server had nothing left, but it still moved the
    // old file aside first.
    EXPECT_EQ(namesIn(fs::path(kept).parent_path()).size(), 2u);
    EXPECT_TRUE(namesIn(localDownloads()).empty());
    EXPECT_FALSE(empty.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    // The download folder was already empty this time, so the count stays at two.
    EXPECT_EQ(namesIn(fs::path(kept).parent_path()).size(), 2u);
}

TEST_F(FtpTransfersTest, ALargeFileArrivesWholeThroughTheFlushWindow)
{
    // Larger than a few flush windows and not a multiple of one.
    std::string large(20 * 1024 * 1024 + 12345, '\0');
    // Takes bits 24 to 31 of the product as the byte: i = 1 gives 0x9E and i = 2 gives 0x3C. The
    // content changes from place to place, so a lost or shifted block shows up in the comparison,
    // which it would not in a file of equal bytes.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 2654435761u) >> 24);
    serve("large.bin", large);
    fs::create_directories(drive_.host("C:\\qvn"));
    EXPECT_TRUE(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of about 20 MB on a
    // mismatch.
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
    // False from DownloadAll means here that no file was fetched, not that something failed;
    // complete() is what tells the two apart.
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
    // The boxes are expected in the order in which the files are tried, "b.txt" before "folder";
    // scriptDone() below checks that both were shown.
    ui_.expectMessage("FTP-Eroare\nDestination file already exists.");
    ui_.expectMessage("FTP-Eroare\nIs a directory.");
    FtpTransfers form = transfers();
    // One fetched file is enough for true, even with two failures beside it. A caller who needs to
    // know that everything arrived has to ask complete().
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
    // Now a local file has to be made and its folder is not there. This leaves as an exception
    // instead of being counted as one file's failure, and the remote file is not deleted.
    EXPECT_THROW(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"), platform::FileError);
    EXPECT_EQ(namesIn(outgoing()), Names{"a.txt"});
    EXPECT_FALSE(fs::exists(drive_.host("C:\\qvn")));
}

TEST_F(FtpTransfersTest, AMissingRemoteFolderLeavesBeforeThePurge)
{
    // "qvn" itself stays, so the log-in works and it is the change of folder that the server
    // refuses. That must happen before the local files are moved, or a failed run would clear the
    // folder for nothing.
    fs::remove_all(outgoing());
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\keep.txt"), "k");
    EXPECT_THROW(transfers().DownloadAll("127.0.0.1", "qvn", "s3cret"), net::FtpReplyError);
    EXPECT_EQ(namesIn(localDownloads()), Names{"keep.txt"});
}

TEST_F(FtpTransfersTest, AFailedLogInLeavesTheDownloadWithTheLocalFolderMade)
{
    // Only "C:\qvn" is made here, so the "for_download" found below is the operation's own work,
    // done although the log-in failed.
    fs::create_directories(drive_.host("C:\\qvn"));
    serve("a.txt", "a");
    EXPECT_THROW(transfers().DownloadAll("127.0.0.1", "qvn", "wrong"), net::FtpReplyError);
    EXPECT_TRUE(fs::is_directory(localDownloads()));
    EXPECT_EQ(namesIn(outgoing()), Names{"a.txt"});
    // The server answers a failed log-in after seconds; the progress box was
    // kept up to date meanwhile.
    EXPECT_GT(ui_.transferUpdates(), 0);
}

// Regression: when the folder for the earlier batch could not be made (a
// file in its way), the run went on and mixed the new files with the old.
TEST_F(FtpTransfersTest, AKeptBatchThatCannotBeMadeStopsBeforeAnyDownload)
{
    serve("new.pdf", "new");
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\old.pdf"), "old");
    // An ordinary file takes the name of the folder that should hold the kept batches, so that
    // folder cannot be created.
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download.previous"), "a file in the way");
    FtpTransfers form = transfers();
    try {
        form.DownloadAll("127.0.0.1", "qvn", "s3cret");
        // Reached only if no exception came. The try block replaces EXPECT_THROW because the text
        // of the error is checked as well.
        ADD_FAILURE() << "the run went on";
    } catch (const platform::FileError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot be kept aside: cannot create folder"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(namesIn(localDownloads()), Names{"old.pdf"});
    EXPECT_EQ(namesIn(outgoing()), Names{"new.pdf"});
    // The folders alone would not show a file that was fetched and then thrown away; the log must
    // hold no RETR at all.
    EXPECT_EQ(TempDrive::readFile(log()).find("RETR"), std::string::npos);
}

#if !defined(_WIN32) // the fault proxy and small mounts: Linux only
// Regression: a large fetch cut at 90% started again from zero on the
// rerun. The bytes that arrived are kept (flushed, under a name that says
// what they are) and the rerun asks the server for the rest only.
TEST_F(FtpTransfersTest, ACutDownloadIsResumedByTheNextRun)
{
    // 4 MiB, or 4194304 bytes, of varying content, so that a rest joined on at the wrong offset
    // would not compare equal.
    const std::string big = [] {
        std::string data(4 << 20, '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 2654435761u) >> 24);
        return data;
    }();
    serve("big.bin", big);
    TempDrive::writeFile(drive_.host("C:\\qvn\\for_download\\small.txt"), "from before");
    {
        // The cut's own words vary ("Connection reset by peer", ...).
        struct AnyBox : test::ScriptedUi {
            ui::Answer messageBox(const ui::MessageBoxRequest&) override { return ui::Answer::Ok; }
        } ui;
        // The rule names 3800000 of the 4194304 bytes, about 90%. The proxy lives only in this
        // block, so the rerun below talks to the server directly.
        const test::FtpFaultProxy proxy(server_.port(), {"cut-control,RETR,big.bin,3800000"});
        FtpTransfers cut(ui, FtpConnectionOptions{proxy.port(), net::FtpTls::None, {}, log()});
        EXPECT_FALSE(cut.DownloadAll("127.0.0.1", "qvn", "s3cret"));
        EXPECT_EQ(cut.lastReport().failed.size(), 1u);
    }
    // Nothing under a real name: the bytes that came are a partial download.
    const Names afterCut = namesIn(localDownloads());
    // An assertion that stops the test, because the next line dereferences the first name.
    ASSERT_EQ(afterCut.size(), 1u);
    EXPECT_TRUE(isPartialDownload(*afterCut.begin())) << *afterCut.begin();
    EXPECT_TRUE(fs::exists(outgoing() / "big.bin"));

    FtpTransfers rerun = transfers();
    EXPECT_TRUE(rerun.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_TRUE(rerun.lastReport().complete()) << rerun.lastReport().summary();
    EXPECT_TRUE(TempDrive::readFile(drive_.host("C:\\qvn\\for_download\\big.bin")) == big);
    EXPECT_EQ(namesIn(localDownloads()), Names{"big.bin"});
    const std::string logged = TempDrive::readFile(log());
    // The match ends before the offset, since how many bytes were kept can differ from run to run.
    // The logged size is that of the whole file, not of the part fetched by the rerun.
    EXPECT_NE(logged.find("RETR \"big.bin\": 4194304 bytes (resumed at "), std::string::npos) << logged;
    // The partial download was not moved into a kept batch with the rest.
    ASSERT_EQ(namesIn(drive_.host("C:\\qvn\\for_download.previous")).size(), 1u);
    const std::string batch = drive_.host("C:\\qvn\\for_download.previous") + "/" +
                              *namesIn(drive_.host("C:\\qvn\\for_download.previous")).begin();
    // The first run moved small.txt aside. The rerun found nothing but the partial download, which
    // stays where it is to be resumed, so it added no second batch.
    EXPECT_EQ(namesIn(batch), Names{"small.txt"});
}

#endif

// Two runs at once are told apart in the log: each line carries its run's id.
TEST_F(FtpTransfersTest, EveryLogLineCarriesItsRunsId)
{
    fs::create_directories(drive_.host("C:\\qvn"));
    transfers().DownloadAll("127.0.0.1", "qvn", "s3cret");
    transfers().DownloadAll("127.0.0.1", "qvn", "s3cret");
    std::istringstream lines(TempDrive::readFile(log()));
    std::set<std::string> ids;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" run ");
        ASSERT_NE(at, std::string::npos) << line;
        // Skips the 5 characters of " run " and takes the 8 that follow as the id. The set folds
        // the many lines of one run into one entry, so two runs must leave exactly two.
        ids.insert(line.substr(at + 5, 8));
    }
    EXPECT_EQ(ids.size(), 2u);
}

#if !defined(_WIN32)
// Regression: a kept batch that received nothing (every entry stayed where
// it was) was logged as kept. A mount point cannot be moved: root only.
TEST_F(FtpTransfersTest, AKeptBatchThatReceivedNothingIsNotKept)
{
    const std::string mountPoint = drive_.host("C:\\qvn\\for_download\\mounted");
    fs::create_directories(mountPoint);
    // Holds the mount until the end of the test. As a local object it is destroyed before the
    // fixture, so the mount is released before the drive tree is taken down.
    const test::TmpfsMount mount(mountPoint, "size=64k");
    if (!mount.mounted())
        GTEST_SKIP() << "a mount point for an entry that cannot move needs root";
    FtpTransfers form = transfers();
    EXPECT_FALSE(form.DownloadAll("127.0.0.1", "qvn", "s3cret"));
    EXPECT_FALSE(form.lastReport().keptBatch.has_value());
    // The folder for kept batches may remain as long as it is empty. The existence test comes
    // first, so a missing folder is not listed.
    EXPECT_FALSE(fs::exists(drive_.host("C:\\qvn\\for_download.previous")) &&
                 !namesIn(drive_.host("C:\\qvn\\for_download.previous")).empty());
    EXPECT_EQ(TempDrive::readFile(log()).find("kept in"), std::string::npos);
}
#endif

TEST_F(FtpTransfersTest, DownloadFolderUsesTheGivenFolders)
{
    fs::create_directories(ftpRoot_ / "other");
    TempDrive::writeFile((ftpRoot_ / "other" / "t.txt").string(), "text\r\n");
    fs::create_directories(drive_.host("D:\\in"));
    std::vector<std::string> listed;
    // Neither folder is one that DownloadAll uses: "other" lies directly under the server's root,
    // and the target is on D:. The line end in the file must arrive unchanged.
    EXPECT_TRUE(transfers(&listed).DownloadFolder("127.0.0.1", "qvn", "s3cret", "other", "D:\\in\\"));
    EXPECT_EQ(listed, std::vector<std::string>{"t.txt"});
    EXPECT_EQ(TempDrive::readFile(drive_.host("D:\\in\\t.txt")), "text\r\n");
    EXPECT_FALSE(fs::exists(ftpRoot_ / "other" / "t.txt"));
}

} // namespace
} // namespace qvn::transfer

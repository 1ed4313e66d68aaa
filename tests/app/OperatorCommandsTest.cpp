// The send and fetch commands end to end: scripted answers, a real FTP
// server on loopback, local files through a temporary drive map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/OperatorCommands.h"
#include "platform/Error.h"
#include "support/FtpServerProcess.h"
#include "support/OperatorSettings.h"
#include "support/ScriptedUi.h"
#include "support/SystemTempFolder.h"
#include "support/TempDrive.h"

namespace qvn::app {
namespace {

namespace fs = std::filesystem;

// Each test gets its own drive map, state folder, server and scripted box, so files and log lines
// of one test can't satisfy another. The commands see C: paths, while the checks look at the host
// folders behind them and at the server's folder on disk.
class OperatorCommands : public ::testing::Test {
protected:
    // The server is already built when the body runs, which useSettings needs because it puts the
    // server's port into the settings.
    OperatorCommands()
        : stateFolder((drive.root() + "/state").c_str()), ftpRoot(drive.root() + "/ftp"), server(serverOptions(ftpRoot))
    {
        c = drive.mapDrive('C');
        drive.mapDrive('D');
        fs::create_directories(ftpRoot + "/qvn/for_download");
        useSettings("s3cret");
    }

    // Runs while the members are still being initialized, so it is static and uses only its
    // argument. It creates the root before the server is constructed on it.
    static test::FtpServerProcess::Options serverOptions(const std::string& root)
    {
        fs::create_directories(root);
        test::FtpServerProcess::Options options;
        options.root = root;
        return options;
    }

    // Changes only what the client sends; the running server keeps its own password. That is how a
    // test provokes a failed login. Without a value, the FtpPassword entry is missing from the
    // settings.
    void useSettings(const std::optional<std::string>& password, const std::string& extra = {})
    {
        settings = test::operatorSettings(server.port(), password, extra);
    }
    std::string transferLog() const { return test::TempDrive::readFile(drive.root() + "/state/qvnlink/transfer.log"); }

    // Built anew for each call, so a command runs with the settings of the latest useSettings.
    OperatorContext context() { return {ui, settings}; }

    // Writes straight into the server's folder on disk, without going through FTP.
    void serve(const std::string& name, const std::string& content)
    {
        test::TempDrive::writeFile(ftpRoot + "/qvn/for_download/" + name, content);
    }

    // The order of these members matters: they are initialized from top to bottom and destroyed in
    // reverse. The state folder and ftpRoot need the drive's root, and the server needs ftpRoot.
    // The server is therefore gone before the temporary drive is.
    test::TempDrive drive;
    test::UserStateFolder stateFolder;
    std::string c;
    std::string ftpRoot;
    test::FtpServerProcess server;
    test::ScriptedUi ui;
    // A placeholder that the constructor replaces through useSettings once the port is known.
    settings::Settings settings = settings::Settings::parse("", "/test/qvnlink.ini");
    std::string clientName;
};

TEST_F(OperatorCommands, SendStoresTheFileUnderItsOwnName)
{
    test::TempDrive::writeFile(c + "/data/Q1.pdf", "quarter one");
    // The script follows the order of the command: first the challenge, then the file dialog, then
    // the result.
    ui.expectInput(test::rightAnswer).expectOpenFile("C:\\data\\Q1.pdf").expectMessage("fisier trimis");
    EXPECT_TRUE(sendFileToVendor(context(), "ACME", clientName).succeeded);
    EXPECT_EQ(clientName, "ACME");
    EXPECT_EQ(test::TempDrive::readFile(ftpRoot + "/qvn/Q1.pdf"), "quarter one");
    EXPECT_EQ(ui.messages().back().caption, "qvnlink");
    EXPECT_EQ(ui.messages().back().icon, ui::Icon::None);
}

// The two refusals differ in kind: a wrong answer shows a message and returns a failed outcome,
// while an empty client name throws.
TEST_F(OperatorCommands, SendRefusalsComeInOrder)
{
    // A wrong answer is reported before an empty client name is looked at.
    ui.expectInput(std::string("1")).expectMessage("eroare - nu s-a trimis");
    EXPECT_FALSE(sendFileToVendor(context(), "", clientName).succeeded);

    ui.expectInput(test::rightAnswer);
    try {
        sendFileToVendor(context(), "", clientName);
        ADD_FAILURE() << "an empty client name was accepted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "nume_client null");
    }
}

// Only what follows the last dot of the file name counts, in either case: "a.zip.bak" is refused,
// and so is "C:\data.pdf\noext", whose dot belongs to the folder. A cancelled dialog ends in the
// same error as a wrong extension.
TEST_F(OperatorCommands, SendAcceptsOnlyTheListedExtensions)
{
    const struct {
        std::optional<std::string> chosen;
        bool accepted;
    } cases[] = {
        {"C:\\data\\a.pdf", true},   {"C:\\data\\a.PdF", true},     {"C:\\data\\a.gbk", true},
        {"C:\\data\\a.doc", true},   {"C:\\data\\a.zip", true},     {"C:\\data\\a.RAR", true},
        {"C:\\data\\a.zip.bak", false}, {"C:\\data\\noext", false}, {"C:\\data.pdf\\noext", false},
        {std::nullopt, false},
    };
    for (const auto& t : cases) {
        // Refused files are never created, so their error must come from the name alone, not from
        // opening the file.
        if (t.chosen && t.accepted)
            test::TempDrive::writeFile(drive.host(*t.chosen), "x");
        ui.expectInput(test::rightAnswer).expectOpenFile(t.chosen);
        if (t.accepted) {
            ui.expectMessage("fisier trimis");
            EXPECT_TRUE(sendFileToVendor(context(), "ACME", clientName).succeeded) << t.chosen.value_or("cancelled");
        } else {
            try {
                sendFileToVendor(context(), "ACME", clientName);
                ADD_FAILURE() << "accepted " << t.chosen.value_or("cancelled");
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "File ext incorect accept= GBK,DOC,ZIP,PDF,RAR");
            }
        }
    }
}

TEST_F(OperatorCommands, SendFailuresShowTheFailureMessage)
{
    // A typed name of a file that does not exist passes the extension test.
    ui.expectInput(test::rightAnswer).expectOpenFile("C:\\data\\missing.pdf").expectMessage("eroare - nu s-a trimis");
    EXPECT_FALSE(sendFileToVendor(context(), "ACME", clientName).succeeded);

    test::TempDrive::writeFile(c + "/data/a.pdf", "x");
    // The server still expects the first password, so this send fails at the login and must store
    // nothing.
    useSettings("wrong");
    ui.expectInput(test::rightAnswer).expectOpenFile("C:\\data\\a.pdf").expectMessage("eroare - nu s-a trimis");
    EXPECT_FALSE(sendFileToVendor(context(), "ACME", clientName).succeeded);
    EXPECT_FALSE(fs::exists(ftpRoot + "/qvn/a.pdf"));
    // The reason is never lost: the box's detail, and the log, without the password.
    EXPECT_NE(ui.messages().back().detail.find("Authentication failed"), std::string::npos)
        << ui.messages().back().detail;
    EXPECT_NE(transferLog().find("send 127.0.0.1:"), std::string::npos);
    // Searches the whole log for the password, so the password chosen here must be a word that the
    // log would not contain for another reason.
    EXPECT_EQ(transferLog().find("wrong"), std::string::npos);
}

TEST_F(OperatorCommands, AMalformedConnectionSettingIsNamedBeforeAnyConnection)
{
    test::TempDrive::writeFile(c + "/data/a.pdf", "x");
    test::TempDrive::writeFile(c + "/qvn/for_download/old.txt", "stale");
    serve("notes.txt", "notes");
    for (const std::string setting : {"FtpTls = implicit", "IdleTimeout = -5"}) {
        // The extra line has no section header of its own, so it lands in the section with which
        // operatorSettingsText ends.
        settings = settings::Settings::parse(test::operatorSettingsText(server.port(), "s3cret") + setting + "\n",
                                             "/test/qvnlink.ini");
        // The send reaches the file dialog before the bad value is refused, unlike a missing
        // password, which stops it earlier. The fetch has only the challenge ahead of the refusal.
        ui.expectInput(test::rightAnswer).expectOpenFile("C:\\data\\a.pdf");
        EXPECT_THROW(sendFileToVendor(context(), "ACME", clientName), settings::SettingsError) << setting;
        ui.expectInput(test::rightAnswer);
        EXPECT_THROW(fetchVendorFiles(context()), settings::SettingsError) << setting;
    }
    // Checked once after both settings and both commands: the local folder was not emptied,
    // nothing was fetched and deleted from the server, and nothing was sent.
    EXPECT_TRUE(fs::exists(c + "/qvn/for_download/old.txt"));
    EXPECT_TRUE(fs::exists(ftpRoot + "/qvn/for_download/notes.txt"));
    EXPECT_FALSE(fs::exists(ftpRoot + "/qvn/a.pdf"));
}

TEST_F(OperatorCommands, MissingSettingIsNamedBeforeTheDialog)
{
    // No file dialog is scripted, because the missing entry must be found before the operator is
    // asked to choose a file.
    useSettings(std::nullopt);
    ui.expectInput(test::rightAnswer);
    try {
        sendFileToVendor(context(), "ACME", clientName);
        ADD_FAILURE() << "no error";
    } catch (const settings::SettingsError& error) {
        EXPECT_STREQ(error.what(), "The setting [Connection] FtpPassword is missing from /test/qvnlink.ini.");
    }
}

TEST_F(OperatorCommands, FetchDownloadsAndDeletesEveryFile)
{
    serve("notes.txt", "notes");
    serve("update.pdf", "update");
    test::TempDrive::writeFile(c + "/qvn/for_download/old.txt", "stale");
    ui.expectInput(test::rightAnswer).expectMessage("end - in C:qvn\\for_download");
    std::vector<std::string> listed;
    OperatorContext withListing = context();
    // Appends rather than assigns, so names would add up if the handler were called more than
    // once.
    withListing.listed = [&](const std::vector<std::string>& names) {
        listed.insert(listed.end(), names.begin(), names.end());
    };
    const CommandOutcome outcome = fetchVendorFiles(withListing);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.summary, "2 fetched, 0 failed");
    // Sorted because the order in which the server lists its files is not part of what is tested.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"notes.txt", "update.pdf"})) << "the listing reaches the handler";
    EXPECT_EQ(test::TempDrive::readFile(c + "/qvn/for_download/notes.txt"), "notes");
    EXPECT_EQ(test::TempDrive::readFile(c + "/qvn/for_download/update.pdf"), "update");
    EXPECT_FALSE(fs::exists(c + "/qvn/for_download/old.txt"));
    // A fetch moves the files: after its download each one is deleted from the server, which the
    // DELE line in the log records.
    EXPECT_TRUE(fs::is_empty(ftpRoot + "/qvn/for_download"));
    // Where each file went is in the log.
    const std::string log = transferLog();
    for (const std::string event : {"RETR \"notes.txt\": 5 bytes, checked against SIZE", "DELE \"notes.txt\": done",
                                    "RETR \"update.pdf\": 6 bytes", "end: 2 fetched, 0 failed"})
        EXPECT_NE(log.find(event), std::string::npos) << event << "\n" << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    // The old content was kept aside, and the box's detail says where.
    EXPECT_NE(ui.messages().back().detail.find("for_download.previous"), std::string::npos);
}

// The directory is listed like a file, but its download is refused. The run goes on past it and
// still shows the closing text, so a caller must look at succeeded and not at the box to know
// whether everything came through.
TEST_F(OperatorCommands, AFetchWithAFailedFileEndsWithThePartsTextButNoSuccess)
{
    serve("notes.txt", "notes");
    fs::create_directories(ftpRoot + "/qvn/for_download/folder");
    // No old.txt is written here, which in the other fetch tests brings C:\qvn into being.
    fs::create_directories(c + "/qvn");
    ui.expectInput(test::rightAnswer)
        .expectMessage("FTP-Eroare\nIs a directory.")
        .expectMessage("end - in C:qvn\\for_download");
    const CommandOutcome outcome = fetchVendorFiles(context());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.summary, "1 fetched, 1 failed: \"folder\" (Is a directory.)");
    // Only the beginning is compared, since the detail can hold more than the summary, such as the
    // folder where the old content was kept.
    EXPECT_EQ(ui.messages().back().detail.rfind("1 fetched, 1 failed", 0), 0u);
}

// Nothing to download counts as success, and the stale local file still goes.
TEST_F(OperatorCommands, FetchWithEmptyFolderStillEmptiesTheLocalFolder)
{
    test::TempDrive::writeFile(c + "/qvn/for_download/old.txt", "stale");
    ui.expectInput(test::rightAnswer).expectMessage("end - in C:qvn\\for_download");
    EXPECT_TRUE(fetchVendorFiles(context()).succeeded);
    EXPECT_FALSE(fs::exists(c + "/qvn/for_download/old.txt"));
}

// Both a wrong answer and a failed login must end the fetch before the local folder is emptied;
// otherwise the operator would lose the old files and get no new ones.
TEST_F(OperatorCommands, FetchFailuresLeaveTheLocalFolderAlone)
{
    test::TempDrive::writeFile(c + "/qvn/for_download/old.txt", "stale");
    serve("notes.txt", "notes");
    ui.expectInput(std::string("1")).expectMessage("eroare - ");
    EXPECT_FALSE(fetchVendorFiles(context()).succeeded);

    useSettings("wrong");
    ui.expectInput(test::rightAnswer).expectMessage("eroare - ");
    EXPECT_FALSE(fetchVendorFiles(context()).succeeded);
    EXPECT_TRUE(fs::exists(c + "/qvn/for_download/old.txt"));
    EXPECT_TRUE(fs::exists(ftpRoot + "/qvn/for_download/notes.txt"));
}

} // namespace
} // namespace qvn::app

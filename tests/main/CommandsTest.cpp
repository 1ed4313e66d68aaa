#include <gtest/gtest.h>

#include "main/Commands.h"
#include "support/OperatorSettings.h"
#include "support/ScriptedFtpPeer.h"
#include "support/ScriptedUi.h"
#include "support/SystemTempFolder.h"
#include "support/TempDrive.h"

namespace qvn::commands {
namespace {

// Regression: "qvnlink send c:/report.pdf" stored "/report.pdf" in the
// server's root; a path text from the command line reads "/" as "\".
TEST(PathTextArgument, SlashesOfAPathTextAreBackslashes)
{
    test::TempDrive drive;
    const std::string c = drive.mapDrive('C');
    EXPECT_EQ(pathTextArgument("c:/report.pdf"), "c:\\report.pdf");
    EXPECT_EQ(pathTextArgument("C:\\data/q1.zip"), "C:\\data\\q1.zip");
    EXPECT_EQ(pathTextArgument(c + "/data/q1.zip"), "C:\\data\\q1.zip");
}

// Regression: a copy the server told nothing about (no SIZE, MLST or LIST)
// was called sent and checked, exit 0. It keeps the box's text, says why in
// its detail and has an exit status of its own.
TEST(SendFile, SentButNotVerifiedHasAStatusOfItsOwn)
{
    test::TempDrive drive;
    const test::UserStateFolder state((drive.root() + "/state").c_str());
    test::TempDrive::writeFile(drive.mapDrive('C') + "/data/a.pdf", "content");
    test::ScriptedFtpPeer peer;
    for (const char* verb : {"SIZE", "MLST", "LIST"})
        peer.on(verb, [](test::ScriptedFtpPeer::Session& s, const std::string&) { s.reply("502 No\r\n"); });
    peer.start();
    test::ScriptedUi ui;
    ui.expectInput(test::rightAnswer).expectOpenFile("C:\\data\\a.pdf").expectMessage("fisier trimis");
    EXPECT_EQ(sendFile(ui, test::operatorSettings(peer.port(), "pw"), "ACME"), UnverifiedStatus);
    peer.finish();
    EXPECT_EQ(ui.messages().back().detail, "sent, not verified: the server tells no size");
    EXPECT_EQ(peer.files()["a.pdf"], "content");
    EXPECT_NE(test::TempDrive::readFile(drive.root() + "/state/qvnlink/transfer.log")
                  .find("end: sent, not verified: the server tells no size"),
              std::string::npos);
}

} // namespace
} // namespace qvn::commands

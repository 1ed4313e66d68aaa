#include <gtest/gtest.h>

#include <cerrno>

#include "app/Application.h"
#include "platform/Error.h"
#include "support/ScriptedUi.h"

namespace qvn::app {
namespace {

TEST(Application, TitleIsTheExecutableNameBeforeItsFirstDot)
{
    EXPECT_EQ(applicationTitle("/usr/bin/qvnlink"), "qvnlink");
    EXPECT_EQ(applicationTitle("C:\\Prog\\QVN.LINK.EXE"), "QVN");
    EXPECT_EQ(applicationTitle("./build.dir/qvnlink"), "qvnlink");
    EXPECT_EQ(applicationTitle("qvnlink"), "qvnlink");
}

TEST(Application, EscapingErrorShowsOneErrorBoxAndGoesOn)
{
    test::ScriptedUi ui("qvnlink");
    ui.expectMessage("nume_client null");
    EXPECT_FALSE(runGuarded(ui, [] { throw std::runtime_error("nume_client null"); }));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "qvnlink");
    EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Error);
    EXPECT_EQ(ui.messages()[0].buttons, ui::Buttons::Ok);

    EXPECT_TRUE(runGuarded(ui, [] {}));
}

// Regression: "Error reading CentralFileHeader." left out the archive. The
// box keeps the message as it is; the archive and the system's reason that
// the message does not give are its detail.
TEST(Application, AnErrorsFileAndReasonAreTheBoxsDetail)
{
    test::ScriptedUi ui("qvnlink");
    ui.expectMessage("Error reading CentralFileHeader.").expectMessage("Unable to create \n\"D:\\x.zip\"");
    runGuarded(ui, [] { throw Error("Error reading CentralFileHeader.", 0, "D:\\zZipBackup\\a.zip"); });
    runGuarded(ui, [] { throw Error("Unable to create \n\"D:\\x.zip\"", ENOENT, "D:\\x.zip"); });
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].detail, "\"D:\\zZipBackup\\a.zip\"");
    EXPECT_EQ(ui.messages()[1].detail, "No such file or directory");
}

} // namespace
} // namespace qvn::app

#include <gtest/gtest.h>

#include "app/Application.h"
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

} // namespace
} // namespace qvn::app

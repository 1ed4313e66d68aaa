/*
 * Checks that an interrupt signal reaches the running progress dialog as one press of Cancel, and
 * that path arguments become Windows texts. The signal is only noted when it arrives;
 * processMessages acts on it later.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "zipcli/InterruptibleUi.h"
#include "zipcli/PathArgument.h"

namespace qvn::zipcli {
namespace {

TEST(InterruptibleUi, InterruptPressesCancelOfTheRunningDialog)
{
    std::istringstream in;
    std::ostringstream out, err;
    InterruptibleUi ui("qvnzip", in, out, err, false);
    // Has to come before the first raise, as an uncaught SIGINT would end the test process.
    ui.catchInterrupts();
    int cancels = 0;
    {
        const auto dialog = ui.createProgressDialog([&] { ++cancels; });
        ui.processMessages();
        EXPECT_EQ(cancels, 0);
        std::raise(SIGINT);
        ui.processMessages();
        EXPECT_EQ(cancels, 1);
        ui.processMessages();
        EXPECT_EQ(cancels, 1) << "one interrupt, one cancel";
    }
    std::raise(SIGINT);
    ui.processMessages(); // no dialog any more: nothing to press
    EXPECT_EQ(cancels, 1);
}

TEST(PathArgument, WindowsTextsStayHostPathsAreMapped)
{
    EXPECT_EQ(pathTextOfArgument("C:\\data\\a.zip"), "C:\\data\\a.zip");
    EXPECT_EQ(pathTextOfArgument("d:/x"), "d:/x");
    EXPECT_EQ(pathTextOfArgument("\\\\server\\share\\a.zip"), "\\\\server\\share\\a.zip");
    // A host path goes under drive Z: with its slashes turned.
    EXPECT_EQ(pathTextOfArgument("/tmp/a.zip"), "Z:\\tmp\\a.zip");
}

} // namespace
} // namespace qvn::zipcli

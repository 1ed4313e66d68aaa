/*
 * Checks the exact bytes the progress line writes to its stream while it is hidden, shown, updated
 * and destroyed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ui/TerminalProgress.h"

namespace qvn::ui {
namespace {

TEST(TerminalProgress, OneLineRewrittenWhileShown)
{
    std::ostringstream err;
    {
        TerminalProgress progress(err);
        progress.setProgressMax(65535);
        progress.showFileName("hidden.txt");
        EXPECT_EQ(err.str(), "") << "nothing while hidden";
        progress.show();
        progress.showFileName("dir\\a.txt");
        progress.setProgressPosition(32768);
        progress.hide();
        progress.setProgressPosition(65535);
    }
    // The name set while hidden appears on show. 32768 of 65535 gives 50%, the position set after
    // hide writes nothing, and a single line feed ends the line.
    EXPECT_EQ(err.str(), "\rhidden.txt  0%\33[K\rdir\\a.txt  0%\33[K\rdir\\a.txt  50%\33[K\n");
}

TEST(TerminalProgress, LineEndsWhenTheDialogGoes)
{
    std::ostringstream err;
    {
        TerminalProgress progress(err);
        progress.show();
    }
    EXPECT_EQ(err.str(), "\r0%\33[K\n");
}

} // namespace
} // namespace qvn::ui

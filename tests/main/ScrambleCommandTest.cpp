/*
 * Checks scrambleFromInput by a round trip: a password read from a stream is printed in stored
 * form, put into settings text and descrambled again. The second test covers a settings file that
 * does not exist.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "app/Scramble.h"
#include "main/Commands.h"
#include "settings/Settings.h"
#include "support/ScriptedUi.h"
#include "support/TempDrive.h"

namespace qvn::commands {
namespace {

TEST(ScrambleCommand, PrintsTheStoredFormThatDescramblesBack)
{
    test::TempDrive temp;
    const std::string config = temp.root() + "/qvnlink.ini";
    test::TempDrive::writeFile(config, "[Scramble]\nKey = 4660\nMultiplier = 31\nAddend = 7\n");
    ::chmod(config.c_str(), 0600);
    test::ScriptedUi ui;
    std::istringstream in("s3cret;pass\n");
    std::ostringstream out;
    EXPECT_EQ(scrambleFromInput(ui, config, in, out), 0);

    // Drops the line end after the stored form, which would otherwise end up in the settings text.
    const std::string stored = out.str().substr(0, out.str().size() - 1);
    // The constants repeat those of the file above; with others the password would not descramble
    // to the same text.
    const settings::Settings settings = settings::Settings::parse("[Connection]\nFtpPassword = " + stored +
                                                                      "\n[Scramble]\nKey = 4660\nMultiplier = 31\nAddend = 7\n",
                                                                  config);
    EXPECT_EQ(app::descrambled(settings.scramble, settings.connection.password), "s3cret;pass");
}

TEST(ScrambleCommand, MissingConstantsAreNamed)
{
    test::TempDrive temp;
    test::ScriptedUi ui;
    // This file is never written, so the first constant looked up is already missing.
    const std::string config = temp.root() + "/none.ini";
    ui.expectMessage("The settings file " + config + " does not exist, so the setting [Scramble] Key is missing.\n"
                     "README.md (\"Settings file\") tells how to write one.");
    std::istringstream in("x\n");
    std::ostringstream out;
    EXPECT_EQ(scrambleFromInput(ui, config, in, out), 1);
    // Output stays empty on failure, so no half-made stored form can be copied into a settings
    // file.
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace qvn::commands

// Closing the main window of the real program while a command runs ends the
// program: the command is cancelled, and nothing keeps the process alive once
// it has unwound (nor the demo's servers that wait for it). The program runs
// on the demo setup under openbox (tests/support/with_openbox.py); the test
// clicks and closes through the X server as a user would.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "gui/DemoTools.h"
#include "gui/XcbWindows.h"
#include "platform/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/FtpFaultProxy.h"
#include "support/ServerProcess.h"
#include "support/TempDrive.h"

namespace qvn::gui {
namespace {

namespace fs = std::filesystem;

constexpr int waitBound = 60000;


// The demo setup with its servers, the vendor's and the second account
// reached through a fault proxy that holds the transfer of "stall.bin".
class ProgramEnds : public ::testing::Test {
protected:
    ProgramEnds()
    {
        demo = temp.root() + "/demo";
        test::layOutDemo(demo);
        servers = test::startDemoServers(demo);
        proxy = std::make_unique<test::FtpFaultProxy>(servers->ports().at(0),
                                                      std::vector<std::string>{"stall,RETR,stall.bin,65536"});
        EXPECT_EQ(test::writeDemoSettings(demo, proxy->port(), servers->ports().at(1)), 0);
    }

    static std::string qvnlink() { return platform::executableDirectory() + "/qvnlink"; }

    std::unique_ptr<test::ChildProcess> start(bool withTransferForm)
    {
        std::vector<std::string> arguments{qvnlink(), "--config", demo + "/qvnlink.ini"};
        if (withTransferForm)
            arguments.push_back("--transfer-form");
        return std::make_unique<test::ChildProcess>(arguments, std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
    }

    // A window of the program, once the window manager has framed it.
    static xcb_window_t waitForWindow(const std::string& title)
    {
        std::optional<xcb_window_t> window;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (window = test::x11::windowTitled(title)) && test::x11::outerRect(*window); }, waitBound))
            << "no window " << title;
        return window.value_or(XCB_NONE);
    }

    // Clicks a button until its command has started: on a loaded machine a
    // window just framed may not take a click yet (the window manager still
    // places or stacks it, or the program has not drawn it), and the click is
    // lost. A further click does nothing once the command runs, since the
    // command gate has disabled the button.
    template <class Started>
    static bool clickUntilStarted(xcb_window_t window, int x, int y, Started started)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitBound);
        do {
            test::x11::clickAt(window, x, y);
            if (started())
                return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    test::TempDrive temp;
    std::string demo;
    std::unique_ptr<test::ServerProcess> servers;
    std::unique_ptr<test::FtpFaultProxy> proxy;
};

TEST_F(ProgramEnds, WhenTheMainWindowIsClosedDuringATransfer)
{
    std::ofstream(demo + "/servers/second-ftp/tarn/stall.bin") << std::string(1 << 20, 's');
    const auto program = start(true);
    const xcb_window_t main = waitForWindow("Form1");
    const xcb_window_t transferForm = waitForWindow("FUploadDownload");
    // Its Download button.
    ASSERT_TRUE(clickUntilStarted(transferForm, 618 + 30, 111 + 10, [&] {
        return proxy->waitFor("held RETR stall.bin", std::chrono::seconds(5));
    })) << "the transfer never reached the stalled file";
    test::x11::requestClose(main);
    const std::optional<int> status = program->wait(std::chrono::seconds(60));
    EXPECT_TRUE(status.has_value()) << "the program is still running";
    EXPECT_TRUE(fs::exists(demo + "/servers/second-ftp/tarn/stall.bin")) << "the stalled file left the server";
}

TEST_F(ProgramEnds, WhenTheMainWindowIsClosedDuringABackup)
{
    // Digits deflate slowly enough for the window to be closed meanwhile.
    {
        std::ofstream big(demo + "/D/Merovan/big.txt", std::ios::binary);
        std::string line(64, ' ');
        unsigned state = 1;
        for (std::size_t written = 0; written < (std::size_t{256} << 20); written += line.size()) {
            for (char& c : line) {
                state = state * 1103515245U + 12345U;
                c = static_cast<char>('0' + (state >> 16) % 10);
            }
            line.back() = '\n';
            big << line;
        }
    }
    const auto program = start(false);
    const xcb_window_t main = waitForWindow("Form1");
    // The panel's backup button, until the archive progress dialog shows.
    ASSERT_TRUE(clickUntilStarted(main, 32 + 192 + 296, 272 + 8 + 28, [] {
        return QTest::qWaitFor([] { return test::x11::windowTitled("qvnlink").has_value(); }, 5000);
    })) << "the backup never started";
    waitForWindow("qvnlink");
    test::x11::requestClose(main);
    const std::optional<int> status = program->wait(std::chrono::seconds(120));
    EXPECT_TRUE(status.has_value()) << "the program is still running";
    EXPECT_FALSE(fs::exists(demo + "/D/zZipBackup/Projects.zip")) << "the backup went on after the window was closed";
}

} // namespace
} // namespace qvn::gui

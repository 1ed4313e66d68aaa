/*
 * Runs the demo's scripts as child processes for the GUI tests. The order matters: layOutDemo
 * creates the tree, startDemoServers serves it and reports its ports, and writeDemoSettings needs
 * those ports.
 */
#include "gui/DemoTools.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/FileSystem.h"

extern char** environ;

namespace qvn::test {

std::string toolsDir()
{
    return testSupportDir() + "/../../tools";
}

int runToEnd(std::vector<std::string> arguments)
{
    // The pointers lead into the by-value arguments, which must stay unchanged until the program
    // is started.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No PATH search takes place, so the first argument must be a path.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal gives -1, just like one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void layOutDemo(const std::string& demo)
{
    std::filesystem::create_directories(demo);
    std::filesystem::permissions(demo, std::filesystem::perms::owner_all);
    EXPECT_EQ(runToEnd({toolsDir() + "/demo-setup", "tree", demo}), 0);
}

std::unique_ptr<ServerProcess> startDemoServers(const std::string& demo)
{
    auto servers = std::make_unique<ServerProcess>(
        std::vector<std::string>{"/usr/bin/python3", toolsDir() + "/demo-servers", demo});
    EXPECT_EQ(servers->ports().size(), 2U);
    return servers;
}

int writeDemoSettings(const std::string& demo, std::uint16_t ftpPort, std::uint16_t httpPort)
{
    return runToEnd({toolsDir() + "/demo-setup", "settings", platform::executableDirectory() + "/qvnlink", demo,
                     std::to_string(ftpPort), std::to_string(httpPort)});
}

} // namespace qvn::test

/*
 * Starts a server and reads its ports from the first line it prints, so a constructed object has
 * at least one port. The constructor blocks until that line or the end of the output comes, then
 * closes the pipe. The destructor sends SIGTERM and waits for the exit.
 */
#include "support/ServerProcess.h"

#include <csignal>
#include <cstdio>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvn::test {

ServerProcess::ServerProcess(std::vector<std::string> arguments)
{
    pid_t pid = -1;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // This pipe has no close-on-exec flag, so the child must close the read end itself.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }
    FILE* out = ::fdopen(pipeFds[0], "r");
    char line[256] = {};
    const bool gotLine = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
    if (out != nullptr)
        std::fclose(out);
    else
        ::close(pipeFds[0]);
    std::istringstream numbers(gotLine ? line : "");
    // Reading stops at the first item that is no port: "2121 2122" gives two ports, "2121 0 2122"
    // just 2121.
    for (unsigned port = 0; numbers >> port && port > 0 && port < 65536;)
        ports_.push_back(static_cast<std::uint16_t>(port));
    pid_ = pid;
    // A constructor that throws runs no destructor, so the child is ended and reaped here.
    if (ports_.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        throw std::runtime_error("the server " + arguments.at(1) + " did not start");
    }
}

ServerProcess::~ServerProcess()
{
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
}

} // namespace qvn::test

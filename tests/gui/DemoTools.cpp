#include "gui/DemoTools.h"

#include <spawn.h>
#include <sys/wait.h>

#include "support/ServerProcess.h"

extern char** environ;

namespace qvn::test {

std::string toolsDir()
{
    return testSupportDir() + "/../../tools";
}

int runToEnd(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qvn::test

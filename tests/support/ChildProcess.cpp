#include "support/ChildProcess.h"

#include <stdexcept>

#include "platform/FileSystem.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace qvn::test {

#ifdef _WIN32

struct ChildProcess::Handles {
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;  // the program's standard input, our end
    HANDLE output = nullptr; // the program's standard output, our end
};

namespace {

// The command line of an argument list, each argument quoted.
std::string commandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += '"' + argument + '"';
    }
    return line;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) : handles_(new Handles)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!::CreatePipe(&childInput, &handles_->input, &inherited, 0)
        || !::CreatePipe(&handles_->output, &childOutput, &inherited, 0)) {
        delete handles_;
        throw std::runtime_error("cannot create pipes");
    }
    ::SetHandleInformation(handles_->input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(handles_->output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::string line = commandLine(arguments);
    const BOOL started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                          &handles_->process);
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
    if (!started) {
        ::CloseHandle(handles_->input);
        ::CloseHandle(handles_->output);
        delete handles_;
        throw std::runtime_error("cannot start " + arguments.front());
    }
}

ChildProcess::~ChildProcess()
{
    ::CloseHandle(handles_->input);
    ::WaitForSingleObject(handles_->process.hProcess, INFINITE);
    ::CloseHandle(handles_->output);
    ::CloseHandle(handles_->process.hProcess);
    ::CloseHandle(handles_->process.hThread);
    delete handles_;
}

std::string ChildProcess::readLine()
{
    std::string line;
    char c = 0;
    DWORD count = 0;
    while (::ReadFile(handles_->output, &c, 1, &count, nullptr) && count == 1 && c != '\n')
        if (c != '\r')
            line += c;
    return line;
}

std::string helperProgram(const std::string& name)
{
    return platform::executableDirectory() + "\\" + name + ".exe";
}

#else

struct ChildProcess::Handles {
    pid_t pid = -1;
    int input = -1;  // the program's standard input, our end
    int output = -1; // the program's standard output, our end
};

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) : handles_(new Handles)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        delete handles_;
        throw std::runtime_error("cannot create pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const int spawned = ::posix_spawn(&handles_->pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    handles_->input = toChild[1];
    handles_->output = fromChild[0];
    if (spawned != 0) {
        ::close(handles_->input);
        ::close(handles_->output);
        delete handles_;
        throw std::runtime_error("cannot start " + arguments.front());
    }
}

ChildProcess::~ChildProcess()
{
    ::close(handles_->input);
    ::waitpid(handles_->pid, nullptr, 0);
    ::close(handles_->output);
    delete handles_;
}

std::string ChildProcess::readLine()
{
    std::string line;
    char c = 0;
    while (::read(handles_->output, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

std::string helperProgram(const std::string& name)
{
    return platform::executableDirectory() + "/" + name;
}

#endif

} // namespace qvn::test

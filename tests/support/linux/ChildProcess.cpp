/*
 * Runs a program with its three standard streams on pipes. fill() appends standard output to
 * buffer_, and wait() calls it too while it polls for the exit; the error pipe is read only by
 * errorOutput(). status_ stays empty until wait() has reaped the child, and signal() and the
 * destructor go by it to decide whether the pid still belongs to this child.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "platform/FileSystem.h"
#include "support/ChildProcessParts.h"

extern char** environ;

namespace qvn::test {

struct ChildProcess::Host {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    int err = -1;
};

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    : host_(std::make_unique<Host>())
{
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.emplace_back(*entry);
    env = withVariables(std::move(env), environment);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so env must stay unchanged until the spawn, as
    // must args for argv.
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int input[2], output[2], error[2];
    // Close-on-exec keeps the parent's ends out of the child. Otherwise the child would hold the
    // write end of its own input and never see it end after closeInput(). The copies that dup2
    // makes lack the flag and survive the exec.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    const int spawned = ::posix_spawn(&host_->pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    ::close(error[1]);
    // The child's ends are closed by now, so reads here reach the end once the child and its heirs
    // have closed theirs.
    host_->in = input[1];
    host_->out = output[0];
    host_->err = error[0];
    if (spawned != 0)
        throw std::runtime_error("cannot start " + arguments.front());
}

ChildProcess::~ChildProcess()
{
    // An unreaped child is killed and then waited for, so no zombie stays behind. After reaping,
    // the system may give the pid to another process.
    if (!status_) {
        ::kill(host_->pid, SIGKILL);
        ::waitpid(host_->pid, nullptr, 0);
    }
    for (const int fd : {host_->in, host_->out, host_->err})
        if (fd >= 0)
            ::close(fd);
}

void ChildProcess::write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the next round goes on from done. After
        // closeInput() the descriptor is -1 and the call returns on the failed write.
        const ssize_t count = ::write(host_->in, text.data() + done, text.size() - done);
        if (count <= 0)
            return;
        done += static_cast<std::size_t>(count);
    }
}

void ChildProcess::closeInput()
{
    if (host_->in >= 0)
        ::close(host_->in);
    // The -1 keeps the destructor from closing the same number again, when it might already stand
    // for another file.
    host_->in = -1;
}

bool ChildProcess::fill(std::chrono::milliseconds timeout)
{
    pollfd ready{host_->out, POLLIN, 0};
    // False covers a timeout, an error and the end of the output. At the end poll() returns at
    // once, which is why wait() sleeps for itself after a false.
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char chunk[4096];
    const ssize_t count = ::read(host_->out, chunk, sizeof chunk);
    if (count <= 0)
        return false;
    buffer_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

void ChildProcess::signal(int number)
{
    if (!status_)
        ::kill(host_->pid, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int raw = 0;
        const pid_t done = ::waitpid(host_->pid, &raw, WNOHANG);
        if (done == host_->pid) {
            // A signal death is reported the way shells do it: SIGKILL, number 9, gives 137, while
            // a plain exit with 3 gives 3.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        // The deadline comes after the waitpid() call, so even a zero timeout asks once.
        if (Clock::now() >= deadline)
            return std::nullopt;
        // Drain the output meanwhile, so the child never blocks on a full pipe.
        if (!fill(std::chrono::milliseconds(10)))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

std::string ChildProcess::errorOutput()
{
    std::string text;
    char chunk[4096];
    pollfd ready{host_->err, POLLIN, 0};
    // The zero timeout takes just what is in the pipe now, so a caller who wants the whole text
    // calls wait() first.
    while (::poll(&ready, 1, 0) > 0) {
        const ssize_t count = ::read(host_->err, chunk, sizeof chunk);
        if (count <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    return text;
}

std::string helperProgram(const std::string& name)
{
    return platform::executableDirectory() + "/" + name;
}

} // namespace qvn::test

#include "support/ChildProcess.h"

#include <pthread.h> // the threads of the "-posix" compilers are winpthreads threads
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/FileSystem.h"
#include "support/ChildProcessParts.h"

namespace qvn::test {

namespace {

// One of the program's output pipes, read on a thread of its own into a
// buffer, so that waits on it are bounded and the program never blocks on a
// full pipe.
class PipeReader {
public:
    explicit PipeReader(HANDLE pipe) : pipe_(pipe), thread_([this] { run(); }) {}
    ~PipeReader()
    {
        // A read that a program still holding the pipe keeps waiting ends here.
        ::CancelSynchronousIo(::pthread_gethandle(thread_.native_handle()));
        thread_.join();
        ::CloseHandle(pipe_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Moves what came into the text; false when nothing came within the time.
    bool take(std::string& text, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !data_.empty() || ended_; }) || data_.empty())
            return false;
        text += data_;
        data_.clear();
        return true;
    }

    // Everything that came, once the pipe has ended (the program and any
    // program it passed the pipe on to), or what came within the time.
    std::string rest(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, timeout, [this] { return ended_; });
        return std::exchange(data_, {});
    }

private:
    void run()
    {
        char chunk[4096];
        DWORD count = 0;
        while (::ReadFile(pipe_, chunk, sizeof chunk, &count, nullptr) && count > 0) {
            const std::lock_guard lock(mutex_);
            data_.append(chunk, count);
            arrived_.notify_all();
        }
        const std::lock_guard lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    HANDLE pipe_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string data_;
    bool ended_ = false;
    std::thread thread_;
};

// An argument quoted for the command line as the C run-time splits it:
// backslashes are doubled only before a double quote.
std::string quoted(const std::string& argument)
{
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + '"';
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> environment;
    char* block = ::GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += std::char_traits<char>::length(entry) + 1)
        environment.emplace_back(entry);
    ::FreeEnvironmentStringsA(block);
    return environment;
}

} // namespace

struct ChildProcess::Host {
    PROCESS_INFORMATION process{};
    HANDLE in = nullptr;
    std::unique_ptr<PipeReader> out;
    std::unique_ptr<PipeReader> err;
};

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    : host_(std::make_unique<Host>())
{
    std::string commandLine;
    for (const std::string& argument : arguments)
        commandLine += (commandLine.empty() ? "" : " ") + quoted(argument);
    std::string environmentBlock;
    for (const std::string& entry : withVariables(currentEnvironment(), environment))
        environmentBlock += entry + '\0';
    environmentBlock += '\0';

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipes[3][2] = {}; // input, output, error: read end, write end
    for (auto& pipe : pipes)
        if (!::CreatePipe(&pipe[0], &pipe[1], &inherited, 0))
            throw std::runtime_error("cannot create pipes");
    // Our ends stay in this process.
    for (HANDLE ours : {pipes[0][1], pipes[1][0], pipes[2][0]})
        ::SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipes[0][0];
    startup.hStdOutput = pipes[1][1];
    startup.hStdError = pipes[2][1];
    const BOOL started = ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                          environmentBlock.data(), nullptr, &startup, &host_->process);
    for (HANDLE theirs : {pipes[0][0], pipes[1][1], pipes[2][1]})
        ::CloseHandle(theirs);
    host_->in = pipes[0][1];
    host_->out = std::make_unique<PipeReader>(pipes[1][0]);
    host_->err = std::make_unique<PipeReader>(pipes[2][0]);
    if (!started)
        throw std::runtime_error("cannot start " + arguments.front());
}

ChildProcess::~ChildProcess()
{
    if (!status_ && host_->process.hProcess != nullptr) {
        ::TerminateProcess(host_->process.hProcess, 1);
        ::WaitForSingleObject(host_->process.hProcess, INFINITE);
    }
    closeInput();
    host_->out.reset();
    host_->err.reset();
    if (host_->process.hProcess != nullptr) {
        ::CloseHandle(host_->process.hProcess);
        ::CloseHandle(host_->process.hThread);
    }
}

void ChildProcess::write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD count = 0;
        if (!::WriteFile(host_->in, text.data() + done, static_cast<DWORD>(text.size() - done), &count, nullptr)
            || count == 0)
            return;
        done += count;
    }
}

void ChildProcess::closeInput()
{
    if (host_->in != nullptr)
        ::CloseHandle(host_->in);
    host_->in = nullptr;
}

bool ChildProcess::fill(std::chrono::milliseconds timeout)
{
    return host_->out->take(buffer_, timeout);
}

// Windows has no signals to send another process: any signal ends it, as
// SIGKILL would.
void ChildProcess::signal(int number)
{
    if (!status_)
        ::TerminateProcess(host_->process.hProcess, static_cast<UINT>(128 + number));
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (status_)
        return status_;
    if (::WaitForSingleObject(host_->process.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(host_->process.hProcess, &code);
    status_ = static_cast<int>(code);
    return status_;
}

std::string ChildProcess::errorOutput()
{
    return host_->err->rest(std::chrono::seconds(30));
}

std::string helperProgram(const std::string& name)
{
    return platform::executableDirectory() + "\\" + name + ".exe";
}

} // namespace qvn::test

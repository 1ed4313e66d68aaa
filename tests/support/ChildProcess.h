#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <memory>
#include <vector>

namespace qvn::test {

// A program run by a test with its standard input, output and error on
// pipes: the test writes the input, waits for lines of output within a
// bounded time, interrupts or kills it, and reads its exit status. Killed
// when the object goes, if still running.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void write(const std::string& text);
    void closeInput();
    // The next line of standard output (without its line feed); nullopt when
    // the output ended or nothing came within the time.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Reads lines until one starts with the prefix; false when none came.
    bool waitForLine(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // What standard output holds that no line took yet, up to the time.
    std::string readUntil(const std::string& marker, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void signal(int number);
    // The exit status (128 + signal for a signalled end); nullopt when it
    // did not end within the time.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // Everything written to standard error (read once the process ended).
    std::string errorOutput();

private:
    struct Host; // the process and the pipes, as the host has them
    bool fill(std::chrono::milliseconds timeout);

    std::unique_ptr<Host> host_;
    std::string buffer_;
    std::optional<int> status_;
};

// The path of a test helper program built beside the running test
// ("share_holder" gives ".../bin/share_holder", with ".exe" on Windows).
std::string helperProgram(const std::string& name);

} // namespace qvn::test

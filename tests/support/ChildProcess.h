#pragma once

#include <string>
#include <vector>

namespace qvn::test {

// A program run for a test with its standard input and output on pipes:
// started at once, its input closed and the program waited for when the
// object goes.
class ChildProcess {
public:
    // arguments[0] is the program's path. Raises std::runtime_error when it
    // cannot be started.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of the program's output without its line end; empty at the end
    // of the output.
    std::string readLine();

private:
    struct Handles;
    Handles* handles_;
};

// The path of a test helper program built beside the running test
// ("share_holder" gives ".../bin/share_holder", with ".exe" on Windows).
std::string helperProgram(const std::string& name);

} // namespace qvn::test

/*
 * Holds the parts of ChildProcess that do not depend on the host: reading lines or text up to a
 * marker. The readers share buffer_, take from its front what they return, and call fill for more
 * output until their deadline.
 */
#include "support/ChildProcess.h"

#include "support/ChildProcessParts.h"

namespace qvn::test {

std::vector<std::string> withVariables(std::vector<std::string> environment, const std::vector<std::string>& variables)
{
    for (const std::string& variable : variables) {
        // The name keeps its "=", so setting "PATH=" does not remove "PATHEXT=...". Each variable
        // must contain a "=": without one the prefix would be empty and match every entry.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        environment.push_back(variable);
    }
    return environment;
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    // Fixed once, so that output arriving in small pieces cannot extend the timeout.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The buffer is searched before filling, so a line already there is returned even with no
        // time left. An unfinished line stays in the buffer.
        const auto end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            // A Windows program ends its lines with "\r\n".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        if (!fill(std::chrono::milliseconds(remainingMs(deadline))))
            return std::nullopt;
    }
}

bool ChildProcess::waitForLine(const std::string& prefix, std::chrono::milliseconds timeout)
{
    // Lines that do not match are consumed and lost to later calls, as is the matching one.
    const auto deadline = Clock::now() + timeout;
    while (const auto line = readLine(std::chrono::milliseconds(remainingMs(deadline))))
        if (line->rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::string ChildProcess::readUntil(const std::string& marker, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (buffer_.find(marker) == std::string::npos)
        if (!fill(std::chrono::milliseconds(remainingMs(deadline))))
            break;
    // With "ab> cd" buffered and the marker "> ", this returns "ab> " and keeps "cd". If the
    // marker never came, everything buffered is returned, so the caller must look for the marker
    // itself.
    const auto at = buffer_.find(marker);
    const std::size_t taken = at == std::string::npos ? buffer_.size() : at + marker.size();
    std::string text = buffer_.substr(0, taken);
    buffer_.erase(0, taken);
    return text;
}

} // namespace qvn::test

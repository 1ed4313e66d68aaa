#include "support/ServerProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/PeerScripts.h"
#include "support/windows/FolderWait.h"

namespace qvn::test {

namespace {

std::string shellQuoted(const std::string& argument)
{
    std::string text = "'";
    for (const char c : argument)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    return std::getline(in, line) && !in.eof() ? line : std::string();
}

// Ends the server and waits until it has ended (or is a zombie that its
// new parent has yet to reap).
void stop(long pid) noexcept
{
    const std::string proc = "/proc/" + std::to_string(pid);
    try {
        shell("kill " + std::to_string(pid) + "; while [ -e " + proc + " ] && ! grep -q '^State:.*Z' " + proc +
              "/status 2>/dev/null; do sleep 0.05; done");
    } catch (const std::exception&) {
        // A server that outlives its test holds only a port of its own.
    }
}

} // namespace

// The host's shell starts the server in the background, its output into a
// scratch file whose first line carries the ports. The scratch folder goes
// when the ports are known; the server keeps its open file.
ServerProcess::ServerProcess(std::vector<std::string> arguments)
{
    const ScratchFolder folder;
    const std::string output = folder.file("ports");
    std::string command;
    for (const std::string& argument : arguments)
        command += shellQuoted(argument) + " ";
    std::string pid;
    if (shell(command + ">" + shellQuoted(peerPath(output)) + " 2>/dev/null </dev/null & echo $!", &pid) != 0)
        throw std::runtime_error("cannot start " + arguments.front());
    pid_ = std::stol(pid);
    waitInFolder(folder.path(), [&] { return !firstLine(output).empty(); }, std::chrono::minutes(2));
    std::istringstream numbers(firstLine(output));
    for (unsigned port = 0; numbers >> port && port > 0 && port < 65536;)
        ports_.push_back(static_cast<std::uint16_t>(port));
    if (ports_.empty()) {
        stop(pid_);
        throw std::runtime_error("the server " + arguments.at(1) + " did not start");
    }
}

ServerProcess::~ServerProcess()
{
    stop(pid_);
}

} // namespace qvn::test

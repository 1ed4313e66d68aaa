#pragma once

#include <deque>
#include <string>

// Shell commands and Python scripts run beside a test, for peer tools that
// make or check archives. They are the host's own programs: a Windows build
// under Wine starts them as the Unix programs they are.
namespace qvn::test {

// Runs a shell command; its exit status, with its output in output.
int shell(const std::string& command, std::string* output = nullptr);

// The path of a host file as the peer tools name it: the path itself on
// Linux, the Unix path of a Windows path under Wine.
std::string peerPath(const std::string& hostPath);

// Python with Debian's packages.
inline const char* kPython = "/usr/bin/python3";

// Runs a Python script with Debian's python3 (zipfile and friends); its exit
// status, with its output in output. Paths in the script are peer paths.
int python(const std::string& script, std::string* output = nullptr);

// Wrong passwords that the encryption header of every entry of a host
// archive turns away. Its check byte lets one wrong password in 256 through
// (the entry then fails its CRC), and the header is random: so they are
// picked, not guessed.
std::deque<std::string> passwordsRejectedBy(const std::string& hostArchive, int count);

// A new empty folder of the system's temporary folder, removed with what it
// holds when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // The host path of a file in the folder.
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

} // namespace qvn::test

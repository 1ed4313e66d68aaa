#pragma once

#include <deque>
#include <string>

// Shell commands and Python scripts run beside a test, for peer tools that
// make or check archives.
namespace qvn::test {

// Runs a shell command; its exit status, with its output in output.
int shell(const std::string& command, std::string* output = nullptr);

// Python with Debian's packages.
inline const char* kPython = "/usr/bin/python3";

// Runs a Python script with Debian's python3 (zipfile and friends); its exit
// status, with its output in output.
int python(const std::string& script, std::string* output = nullptr);

// Wrong passwords that the encryption header of every entry of a host
// archive turns away. Its check byte lets one wrong password in 256 through
// (the entry then fails its CRC), and the header is random: so they are
// picked, not guessed.
std::deque<std::string> passwordsRejectedBy(const std::string& hostArchive, int count);

} // namespace qvn::test

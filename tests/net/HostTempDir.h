/*
 * Makes a uniquely named folder on construction and deletes it on destruction.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace qvn::test {

// A temporary host folder, removed with its contents when it goes.
class HostTempDir {
public:
    HostTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn-ftp-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so path_ is taken only afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~HostTempDir() { std::filesystem::remove_all(path_); }
    // With a copy, two owners would delete the same folder.
    HostTempDir(const HostTempDir&) = delete;
    HostTempDir& operator=(const HostTempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace qvn::test

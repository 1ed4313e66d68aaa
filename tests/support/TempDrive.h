#pragma once

#include <set>
#include <string>

#include "platform/DriveMap.h"

namespace qvn::test {

// A fresh host folder for one test, removed with everything in it at the end,
// with drive letters mapped into it: drive("C") is the host folder that C:
// stands for. Installs its map as the process-wide drive map and puts the
// previous map and current directory back when it goes. On Windows a mapped
// letter hides the system's drive of that letter, so the system's temporary
// folder, where the root is made, must lie on a letter the tests leave alone
// (tools/test-windows puts it on Z:).
class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    // Map a letter to a new folder <root>/<letter> (created) and install the map.
    std::string mapDrive(char letter, platform::DriveType type = platform::DriveType::Fixed);
    const std::string& root() const { return root_; }
    // The host path of a path text under the installed map.
    std::string host(const std::string& pathText) const;

    // Helpers for fixtures: write a file (creating its folders), read one.
    static void writeFile(const std::string& hostPath, const std::string& content);
    static std::string readFile(const std::string& hostPath);
    // Takes every write permission away: the file becomes read-only.
    static void makeReadOnly(const std::string& hostPath);
    // A folder of `count` one-byte files ("00000.txt", ...), for the limits
    // of an archive's entry count.
    static void writeManyFiles(const std::string& hostFolder, int count);
    // The names in a host folder.
    static std::set<std::string> namesIn(const std::string& hostFolder);

private:
    std::string root_;
    std::string previousCwd_;
    platform::DriveMap previousMap_;
    platform::DriveMap map_;
};

} // namespace qvn::test

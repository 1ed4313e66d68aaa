/*
 * Gives each test a host folder of its own and points the process-wide drive map at it, so that
 * drive letters resolve to paths inside that folder. The constructor saves the current directory
 * and the old map before installing its own; mapDrive() adds a letter and installs the map again,
 * and host() resolves through whichever map is installed at that moment. The destructor restores
 * both before it deletes the tree. As the map is shared by the process, objects that overlap must
 * end in reverse order.
 */
#include "support/TempDrive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace qvn::test {

namespace {

// A new folder of a unique name in the system's temporary folder.
std::string makeTempRoot()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "qvn-test-%08x", random());
        const fs::path root = fs::temp_directory_path() / name;
        // False means the folder already exists, so a taken name leads to another try with a new
        // number. Other failures throw at once.
        if (fs::create_directory(root))
            return root.string();
    }
    throw std::runtime_error("cannot create a temporary folder in " + fs::temp_directory_path().string());
}

// Owner permissions back on everything, so that read-only files and folders
// do not stop the removal.
void makeWritable(const std::string& root)
{
    std::error_code error;
    // The root comes first, because the walk below cannot open a folder it may not read.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Setting permissions follows a link to its target, which may lie outside the root, so
        // links are skipped. A locked folder is opened up here before increment() steps into it.
        if (!it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
}

} // namespace

TempDrive::TempDrive()
    : root_(makeTempRoot()), previousCwd_(fs::current_path().string()), previousMap_(platform::driveMap())
{
    platform::setDriveMap(map_);
}

TempDrive::~TempDrive()
{
    std::error_code error;
    // The test may have moved into the root, so the process leaves it before the removal. The
    // error code keeps the destructor from throwing.
    fs::current_path(previousCwd_, error);
    platform::setDriveMap(previousMap_);
    makeWritable(root_);
    fs::remove_all(root_, error);
}

std::string TempDrive::mapDrive(char letter, platform::DriveType type)
{
    const std::string folder = root_ + "/" + letter;
    fs::create_directories(folder);
    map_.map(letter, folder, type);
    platform::setDriveMap(map_);
    return folder;
}

std::string TempDrive::host(const std::string& pathText) const
{
    const auto hostPath = platform::hostPathOf(pathText);
    if (!hostPath)
        throw std::runtime_error("no host path for " + pathText);
    return *hostPath;
}

void TempDrive::writeFile(const std::string& hostPath, const std::string& content)
{
    const fs::path path(hostPath);
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here turns a late write error, such as a full disk, into an exception; the stream's
    // destructor would swallow it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + hostPath);
}

void TempDrive::writeManyFiles(const std::string& hostFolder, int count)
{
    fs::create_directories(hostFolder);
    for (int i = 0; i < count; ++i) {
        char name[16];
        // The names are zero-padded, so they sort in number order: a count of 3 gives 00000.txt to
        // 00002.txt.
        std::snprintf(name, sizeof name, "/%05d.txt", i);
        std::ofstream(hostFolder + name, std::ios::binary) << 'x';
    }
}

std::string TempDrive::readFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + hostPath);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void TempDrive::makeReadOnly(const std::string& hostPath)
{
    fs::permissions(hostPath, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

std::set<std::string> TempDrive::namesIn(const std::string& hostFolder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostFolder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace qvn::test

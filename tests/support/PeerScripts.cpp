/*
 * Makes scratch folders and runs Python scripts from them for the tests. python() writes the
 * script into a ScratchFolder and starts it through shell(), and passwordsRejectedBy() builds such
 * a script and splits what it prints into lines. Paths go through peerPath() before the host's
 * programs see them.
 */
#include "PeerScripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace qvn::test {

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate = base / ("qvn-peer-" + std::to_string(random()));
        // create_directory gives false for a folder that already exists, so the loop draws another
        // number; other errors throw.
        if (std::filesystem::create_directory(candidate))
            path_ = candidate.string();
    }
    if (path_.empty())
        throw std::runtime_error("cannot make a scratch folder in " + base.string());
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload does not throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::file(const std::string& name) const
{
    return (std::filesystem::path(path_) / name).string();
}

int python(const std::string& script, std::string* output)
{
    const ScratchFolder folder;
    const std::string file = folder.file("script.py");
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the shell starts it.
    std::ofstream(file, std::ios::binary) << script;
    return shell(std::string(kPython) + " '" + peerPath(file) + "'", output);
}

std::deque<std::string> passwordsRejectedBy(const std::string& hostArchive, int count)
{
    std::string output;
    EXPECT_EQ(python("import zipfile\n"
                     "z = zipfile.ZipFile('" + peerPath(hostArchive) + "')\n"
                     "def rejected(p):\n"
                     "    for i in z.infolist():\n"
                     "        try:\n"
                     "            z.open(i, pwd=p.encode()).close()\n"
                     "            return False\n"
                     "        except RuntimeError:\n"
                     "            pass\n"
                     "    return True\n"
                     "print('\\n'.join([p for p in ('bad%d' % n for n in range(100)) if rejected(p)][:" +
                     std::to_string(count) + "]))\n",
                     &output),
              0);
    std::deque<std::string> picked;
    // print() ends the last line too: for "bad0\nbad7\n" the loop takes characters 0 to 3, then 5
    // to 8.
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        picked.push_back(output.substr(start, end - start));
    EXPECT_EQ(picked.size(), static_cast<std::size_t>(count));
    return picked;
}

} // namespace qvn::test

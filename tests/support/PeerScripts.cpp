#include "PeerScripts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace qvn::test {

int shell(const std::string& command, std::string* output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer{};
    std::string text;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int python(const std::string& script, std::string* output)
{
    char path[] = "/tmp/qvn-peer-script-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("cannot write a script");
    ::close(fd);
    std::ofstream(path) << script;
    int status = shell(std::string(kPython) + " " + path, output);
    ::unlink(path);
    return status;
}

std::deque<std::string> passwordsRejectedBy(const std::string& hostArchive, int count)
{
    std::string output;
    EXPECT_EQ(python("import zipfile\n"
                     "z = zipfile.ZipFile('" + hostArchive + "')\n"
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
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        picked.push_back(output.substr(start, end - start));
    EXPECT_EQ(picked.size(), static_cast<std::size_t>(count));
    return picked;
}

} // namespace qvn::test

// The fixture's listing of an archive, read by Python's zipfile: a reader of
// its own, outside the program. Linux only, where the peer is.
#include "EngineFixture.h"

namespace qvn::test {

std::vector<std::string> EngineTest::listing(const std::string& pathText) const
{
    std::string output;
    int status = python("import zipfile\n"
                        "z = zipfile.ZipFile('" + peer(pathText) + "')\n"
                        "for i in z.infolist(): print(i.filename, i.compress_type)\n"
                        "print('comment:' + z.comment.decode())\n",
                        &output);
    EXPECT_EQ(status, 0) << output;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(output.substr(start, nl - start));
    return lines;
}

} // namespace qvn::test

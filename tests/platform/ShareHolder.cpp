// A second process for the share-mode tests: opens a file with the access and
// share mode given, answers "y" (open) or "n" (refused) on its output, and
// holds the file until its input ends.
//   share_holder PATH_TEXT ACCESS SHARE   (the enumerators' numbers)
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/Error.h"
#include "platform/File.h"

int main(int argc, char** argv)
{
    using namespace qvn::platform;
    if (argc != 4)
        return 2;
    std::optional<File> held;
    try {
        held.emplace(File::open(argv[1], static_cast<Access>(std::atoi(argv[2])), static_cast<Share>(std::atoi(argv[3]))));
    } catch (const qvn::Error&) {
    }
    std::puts(held ? "y" : "n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

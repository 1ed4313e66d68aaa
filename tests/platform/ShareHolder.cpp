// A second process for the share-mode and lock-file tests: opens a file with
// the access and share mode given (or takes the lock file), answers "y"
// (open, taken) or "n" (refused) on its output, and holds it until its input
// ends or it is killed.
//   share_holder PATH_TEXT ACCESS SHARE   (the enumerators' numbers)
//   share_holder PATH_TEXT lock
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/LockFile.h"

int main(int argc, char** argv)
{
    using namespace qvn::platform;
    const bool lock = argc == 3 && std::string(argv[2]) == "lock";
    if (argc != 4 && !lock)
        return 2;
    std::optional<File> held;
    std::optional<LockFile> taken;
    try {
        if (lock)
            taken = LockFile::tryTake(argv[1]);
        else
            held.emplace(File::open(argv[1], static_cast<Access>(std::atoi(argv[2])), static_cast<Share>(std::atoi(argv[3]))));
    } catch (const qvn::Error&) {
    }
    std::puts(held || taken ? "y" : "n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

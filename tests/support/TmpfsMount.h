#pragma once

#include <string>

namespace qvn::test {

// A small file system of its own on a folder for one test: a tmpfs mounted
// with the given options ("size=256k", "nr_inodes=8"), unmounted when the
// object goes. Only root may mount (CI runs as root); elsewhere mounted() is
// false and the test skips what needs it.
class TmpfsMount {
public:
    TmpfsMount(std::string folder, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& folder() const { return folder_; }

    // Creates empty files in the folder until it takes no more; the count.
    int useUpFreeFiles() const;

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace qvn::test

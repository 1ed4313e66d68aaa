#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "HostIo.h"

namespace qvn::engines {

// A new file under a unique name in a folder, created exclusively, removed
// when the object goes unless it was renamed into place.
class TempFile {
public:
    // Raises IoError when the folder refuses. mode as for open(2), before umask.
    // The folder is kept open while the file lives.
    TempFile(std::shared_ptr<const Fd> folder, std::string_view prefix, unsigned mode = 0666);
    TempFile(TempFile&&) noexcept = default;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    int fd() const { return file_.get(); }
    const Fd& file() const { return file_; }
    const std::string& name() const { return name_; }
    // Renames the file to target in a folder, replacing what is there (a
    // link is replaced, never followed). 0 or errno.
    // The file is closed first.
    int commitAs(const Fd& targetFolder, const std::string& target);
    // Closes the file, keeping it; 0 or errno.
    int close();

private:
    void discard() noexcept;

    std::shared_ptr<const Fd> folder_;
    Fd file_;
    std::string name_;
    bool committed_ = false;
};

} // namespace qvn::engines

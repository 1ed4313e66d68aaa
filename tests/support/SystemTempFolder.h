#pragma once

#include <optional>
#include <string>

namespace qvn::test {

// Points one of the system's folder settings (an environment variable)
// somewhere else for one scope; nullptr takes the setting away. The old
// setting comes back when the object goes.
class FolderSetting {
public:
    FolderSetting(const char* variable, const char* folder);
    ~FolderSetting();
    FolderSetting(const FolderSetting&) = delete;
    FolderSetting& operator=(const FolderSetting&) = delete;

private:
    const char* variable_;
    std::optional<std::string> old_;
};

// The system's folder for temporary files (TMPDIR on Linux, TMP on Windows).
class SystemTempFolder : public FolderSetting {
public:
    explicit SystemTempFolder(const char* folder);
};

// The user's folder for state such as the transfer log (XDG_STATE_HOME on
// Linux, LOCALAPPDATA on Windows).
class UserStateFolder : public FolderSetting {
public:
    explicit UserStateFolder(const char* folder);
};

} // namespace qvn::test

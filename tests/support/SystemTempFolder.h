#pragma once

#include <optional>
#include <string>

namespace qvn::test {

// Points the system's folder for temporary files somewhere else for one
// scope (TMPDIR on Linux, TMP on Windows); nullptr takes the setting away.
// The old setting comes back when the object goes.
class SystemTempFolder {
public:
    explicit SystemTempFolder(const char* folder);
    ~SystemTempFolder();
    SystemTempFolder(const SystemTempFolder&) = delete;
    SystemTempFolder& operator=(const SystemTempFolder&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace qvn::test

#pragma once

#include <string>
#include <string_view>

namespace qvn::platform {

// The shared object that stands for a library name the program asks for:
// "ZipDll.dll" -> "libZipDll.so".
std::string hostLibraryName(std::string_view libraryName);

// A library loaded at run time and released when the object goes (RAII).
// The library is looked for beside the running executable first (the build's
// layout, and Windows'), then, on Linux, in the program's own library folder
// of an installation (/usr/lib/qvnlink beside /usr/bin), then on the system's
// library path.
class DynamicLibrary {
public:
    // Loads the library; isLoaded() tells whether that worked.
    explicit DynamicLibrary(std::string_view libraryName);
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    bool isLoaded() const noexcept { return handle_ != nullptr; }
    // The address of an exported entry, or nullptr when it has none.
    void* symbol(const char* name) const;
    // Why the last load failed (the system's text), empty after success.
    const std::string& loadError() const noexcept { return loadError_; }

private:
    void* handle_ = nullptr;
    std::string loadError_;
};

} // namespace qvn::platform

/*
 * Loads a shared library by its Windows-style name and looks up symbols in it. The constructor
 * tries the executable's folder, then the program's library folder, then the system's own search,
 * and stops at the first success. After that either handle_ is set and loadError_ is empty, or
 * handle_ is null and loadError_ holds a reason. A move leaves null behind, so that one object
 * alone closes the handle.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace qvn::platform {

namespace {

// The program's own library folder relative to the executable's folder, as
// the installation lays them out ("../lib/qvnlink").
constexpr const char* ProgramLibraryFolder = QVN_LIBDIR_FROM_BINDIR;

// RTLD_NOW resolves the library's undefined symbols at once, so a missing function fails here and
// not at its first call. On success error stays untouched.
void* load(const std::string& name, std::string& error)
{
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + name;
    }
    return handle;
}

} // namespace

std::string hostLibraryName(std::string_view libraryName)
{
    std::string_view base = libraryName;
    // The extension is compared without regard to case: "Data.dll" and "Data.DLL" both become
    // "libData.so".
    if (upperCase(extractFileExt(base)) == ".DLL")
        base.remove_suffix(4);
    return "lib" + std::string(base) + ".so";
}

DynamicLibrary::DynamicLibrary(std::string_view libraryName)
{
    const std::string hostName = hostLibraryName(libraryName);
    const std::string programs = executableDirectory();
    // The program's own folders; the first library found there that fails
    // to load keeps its reason, which says more than the system path's "not
    // found".
    for (const std::string& folder : {programs, programs + "/" + ProgramLibraryFolder}) {
        const std::string path = folder + "/" + hostName;
        // A folder without the file is passed over, so that it records no reason.
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        std::string error;
        if ((handle_ = load(path, error)) != nullptr)
            break;
        if (loadError_.empty())
            loadError_ = std::move(error);
    }
    std::string systemError;
    // A name without a slash makes dlopen search the system's library path.
    if (handle_ == nullptr)
        handle_ = load(hostName, systemError);
    // A success drops the reason that a failed copy in an earlier folder left.
    if (handle_ != nullptr)
        loadError_.clear();
    else if (loadError_.empty())
        loadError_ = std::move(systemError);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), loadError_(std::move(other.loadError_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Assigning an object to itself would otherwise close the handle it is to keep.
    if (this != &other) {
        if (handle_ != nullptr)
            ::dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        loadError_ = std::move(other.loadError_);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) const
{
    // On glibc a null handle is RTLD_DEFAULT: dlsym would search the libraries already loaded for
    // the whole program instead of failing.
    return handle_ == nullptr ? nullptr : ::dlsym(handle_, name);
}

} // namespace qvn::platform

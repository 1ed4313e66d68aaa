#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <utility>

#include "platform/windows/Win32Error.h"

namespace qvn::platform {

std::string hostLibraryName(std::string_view libraryName)
{
    return std::string(libraryName);
}

DynamicLibrary::DynamicLibrary(std::string_view libraryName)
{
    const std::string name(libraryName);
    // The bare name, so that the system's search order finds it: the
    // executable's folder first. A library that fails to start shows no box.
    const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const HMODULE module = ::LoadLibraryA(name.c_str());
    const DWORD error = ::GetLastError();
    ::SetErrorMode(previousMode);
    handle_ = module;
    if (module == nullptr)
        loadError_ = name + ": " + detail::win32Message(error);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), loadError_(std::move(other.loadError_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        if (handle_ != nullptr)
            ::FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
        loadError_ = std::move(other.loadError_);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_ != nullptr)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::symbol(const char* name) const
{
    if (handle_ == nullptr)
        return nullptr;
    // An entry's address, as the caller casts it back to its own type.
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

} // namespace qvn::platform

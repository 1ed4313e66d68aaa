#include "support/PeerScripts.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/windows/FolderWait.h"

namespace qvn::test {

namespace {

// Wine's own exports that turn a Windows path into its Unix path and back;
// absent on Windows itself, where the peer tools do not run.
template <typename Function>
Function wineExport(const char* name)
{
    const auto entry = reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name)));
    if (entry == nullptr)
        throw std::runtime_error(std::string("the peer tools run under Wine only (no ") + name + ")");
    return entry;
}

std::wstring wide(const std::string& text)
{
    std::wstring result(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                             static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(length));
    return result;
}

// The Windows path of a Unix program, for starting it.
std::string windowsPathOf(const std::string& unixPath)
{
    using DosFileName = WCHAR*(CDECL*)(LPCSTR);
    WCHAR* path = wineExport<DosFileName>("wine_get_dos_file_name")(unixPath.c_str());
    if (path == nullptr)
        throw std::runtime_error("no Windows path for " + unixPath);
    const int size = ::WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, path, -1, result.data(), size, nullptr, nullptr);
    ::HeapFree(::GetProcessHeap(), 0, path);
    return result;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string peerPath(const std::string& hostPath)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    char* path = wineExport<UnixFileName>("wine_get_unix_file_name")(wide(hostPath).c_str());
    if (path == nullptr)
        throw std::runtime_error("no Unix path for " + hostPath);
    std::string result(path);
    ::HeapFree(::GetProcessHeap(), 0, path);
    return result;
}

int shell(const std::string& command, std::string* output)
{
    const ScratchFolder folder;
    const std::string script = folder.file("run.sh");
    const std::string out = peerPath(folder.file("output"));
    const std::string status = peerPath(folder.file("status"));
    std::ofstream(script, std::ios::binary) << "(\n"
                                            << command << "\n) >'" << out << "' 2>&1 </dev/null\n"
                                            << "echo $? >'" << status << ".part' && mv '" << status << ".part' '"
                                            << status << "'\n";

    std::string commandLine = "\"" + windowsPathOf("/bin/sh") + "\" \"" + peerPath(script) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        throw std::runtime_error("cannot run " + command);
    for (HANDLE handle : {process.hProcess, process.hThread})
        if (handle != nullptr)
            ::CloseHandle(handle);

    // Wine starts a Unix program without a process handle to wait on or pipes
    // to its output: the script leaves its output and then, by a rename, its
    // exit status in the scratch folder.
    const std::string statusFile = folder.file("status");
    if (!waitInFolder(folder.path(), [&] { return std::filesystem::exists(statusFile); }, std::chrono::minutes(10)))
        throw std::runtime_error("no end within 10 minutes: " + command);
    if (output)
        *output = readAll(folder.file("output"));
    return std::stoi(readAll(statusFile));
}

} // namespace qvn::test

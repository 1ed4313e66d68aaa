// libFuzzer target: arbitrary bytes as an archive for the extract engine,
// extracted into a throw-away destination and then tested, with a callback
// that enters a password, takes damaged files and overwrites, so that every
// path gets exercised. Inputs are mutated in their record fields as well as
// in their bytes (QVN_FUZZ_MUTATE: fields, bytes or mixed).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ZipFieldMutator.h"
#include "engines/EngineAbi.h"
#include "platform/FileSystem.h"

extern "C" std::int32_t UnzDllExec(TUnzExecParams* params);

namespace {

std::int32_t answer(TZEDCallbackInfo* info)
{
    switch (info->messageCode) {
    case QVN_MSG_PASSWORD:
        std::snprintf(info->text, sizeof info->text, "%s", "pw");
        info->flags = info->value == 3 ? 1 : 0;
        break;
    case QVN_MSG_DAMAGED:
        info->flags = 1;
        break;
    case QVN_MSG_OVERWRITE:
        info->value = 1;
        break;
    default:
        break;
    }
    return QVN_CALLBACK_GO_ON;
}

struct Workspace {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("qvn-fuzz-" + std::to_string(::getpid()));
    std::filesystem::path archive = root / "input.zip";
    std::filesystem::path destination = root / "out";
    Workspace() { std::filesystem::create_directories(destination); }
    ~Workspace() { std::filesystem::remove_all(root); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Workspace work;
    std::ofstream(work.archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string zip = qvn::platform::pathTextOf(work.archive.string());
    std::string dest = qvn::platform::pathTextOf(work.destination.string());

    TUnzExecParams p{};
    p.version = QVN_ENGINE_BLOCK_VERSION;
    p.callback = answer;
    p.verifyCrc = -1;
    p.recreateFolders = -1;
    p.zipFileName = zip.c_str();
    p.extractDir = dest.c_str();
    p.passwordTries = 3;
    p.check = QVN_ENGINE_BLOCK_CHECK;
    // A damaged archive may fail the whole run (QVN_RUN_FAILED); any other
    // negative result is a fault.
    if (UnzDllExec(&p) < QVN_RUN_FAILED)
        __builtin_trap();
    p.testOnly = -1; // the same archive tested, which writes nothing
    if (UnzDllExec(&p) < QVN_RUN_FAILED)
        __builtin_trap();

    std::filesystem::remove_all(work.destination);
    std::filesystem::create_directories(work.destination);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    return qvn::fuzz::mutateByMode(data, size, maxSize, seed);
}

// Runs one add or extract through the engine libraries, the way the archive
// component does, for the side-by-side benchmark in run-bench.
//   engine-bench add <archive> <folder> [level]   every file of the folder, recursively
//   engine-bench extract <archive> <folder>       everything, folders recreated
// Host paths are given; the engines see them as Z:\... path texts.
#include <cstdio>
#include <cstring>
#include <string>

#include "engines/EngineAbi.h"
#include "engines/EngineLoader.h"
#include "platform/FileSystem.h"

namespace {

std::int32_t QVN_STDCALL answer(TZEDCallbackInfo* info)
{
    if (info->messageCode == QVN_MSG_TRACE || info->messageCode == QVN_MSG_SKIPPED)
        std::fprintf(stderr, "message %u: %d %s\n", info->messageCode, info->value, info->text);
    if (info->messageCode == QVN_MSG_OVERWRITE)
        info->value = 1;
    return QVN_CALLBACK_GO_ON;
}

int add(const std::string& archive, const std::string& folder, int level)
{
    std::string base = qvn::platform::pathTextOf(folder) + "\\";
    TZipFileSpec spec{};
    spec.fileSpec = "*.*";
    spec.baseDir = base.c_str();
    spec.recurse = 0xFFFF;
    TZipExecParams p{};
    p.version = QVN_ENGINE_BLOCK_VERSION;
    p.callback = answer;
    p.quiet = -1;
    p.level = level;
    p.recurse = 0xFFFF;
    p.grow = -1;
    std::string zip = qvn::platform::pathTextOf(archive);
    p.zipFileName = zip.c_str();
    p.tempDir = "";
    p.specCount = 1;
    p.specs = &spec;
    p.check = QVN_ENGINE_BLOCK_CHECK;
    if (!qvn::engines::LoadZipDll())
        return 2;
    return qvn::engines::RunZipDll(p) > 0 ? 0 : 1;
}

int extract(const std::string& archive, const std::string& folder)
{
    TUnzExecParams p{};
    p.version = QVN_ENGINE_BLOCK_VERSION;
    p.callback = answer;
    p.verifyCrc = -1;
    p.recreateFolders = -1;
    std::string zip = qvn::platform::pathTextOf(archive);
    std::string dest = qvn::platform::pathTextOf(folder);
    p.zipFileName = zip.c_str();
    p.extractDir = dest.c_str();
    p.passwordTries = 3;
    p.check = QVN_ENGINE_BLOCK_CHECK;
    if (!qvn::engines::LoadUnzDll())
        return 2;
    return qvn::engines::RunUnzDll(p) > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "add") == 0)
        return add(argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : 9);
    if (argc == 4 && std::strcmp(argv[1], "extract") == 0)
        return extract(argv[2], argv[3]);
    std::fprintf(stderr, "usage: engine-bench add <archive> <folder> [level] | extract <archive> <folder>\n");
    return 2;
}

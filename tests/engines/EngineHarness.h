#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "SampleData.h"
#include "support/PeerScripts.h"
#include "engines/EngineAbi.h"

// Drives the engine libraries through their run entries, as the archive
// component does: blocks filled field by field and a scripted callback that
// records every message and answers from a script.
namespace qvn::test {

struct Message {
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    std::int32_t value = 0;
    std::string text;
};

class ScriptedCallback {
public:
    // Answers a message by editing the record; returns the callback's
    // result. The default goes on, enters no password, skips damaged
    // files and overwrites.
    std::function<std::int32_t(TZEDCallbackInfo&)> answer;

    std::vector<Message> messages;

    std::vector<std::uint32_t> codes() const;
    std::vector<Message> of(std::uint32_t code) const;
    // "name:code" for every skip notice.
    std::vector<std::string> skips() const;
    std::int64_t progressSum() const;

    static std::int32_t QVN_STDCALL entry(TZEDCallbackInfo* info);
};

// Stop at the n-th message of a code (1 = first).
std::function<std::int32_t(TZEDCallbackInfo&)> stopAt(std::uint32_t code, int n = 1);
// Answer password requests from a list (empty text: none entered).
std::function<std::int32_t(TZEDCallbackInfo&)> passwords(std::deque<std::string> answers);

class ZipBlock {
public:
    ZipBlock(ScriptedCallback& callback, std::string zipFile);
    ZipBlock& spec(std::string fileSpec, std::string baseDir = {}, bool recurse = true, std::string password = {});

    TZipExecParams params{};
    std::int32_t run();

private:
    std::deque<std::string> texts_;
    std::vector<TZipFileSpec> specs_;
    const char* keep(std::string text);
};

class UnzBlock {
public:
    UnzBlock(ScriptedCallback& callback, std::string zipFile, std::string extractDir);
    UnzBlock& member(std::string name);
    UnzBlock& password(std::string text);

    TUnzExecParams params{};
    std::int32_t run();

private:
    std::deque<std::string> texts_;
    std::vector<TUnzFileSpec> specs_;
    const char* keep(std::string text);
};

// Every file under a host folder: relative path -> content ("/" suffix for folders).
std::vector<std::pair<std::string, std::string>> treeOf(const std::string& hostFolder);

} // namespace qvn::test

/*
 * Fills the parameter blocks of the zip and unzip engines, runs them and records what they report.
 * A block's constructor stores the callback's address as caller; run() hands over the specs, loads
 * the library and starts it, and each message then arrives in entry(), which records it before
 * answering. The callback must therefore outlive the run. The blocks hold raw pointers into their
 * own texts_, so a copied block would still point into the one it was copied from.
 */
#include "EngineHarness.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engines/EngineLoader.h"
#include "support/TempDrive.h"

namespace qvn::test {

std::vector<std::uint32_t> ScriptedCallback::codes() const
{
    std::vector<std::uint32_t> out;
    for (const auto& m : messages)
        out.push_back(m.code);
    return out;
}

std::vector<Message> ScriptedCallback::of(std::uint32_t code) const
{
    std::vector<Message> out;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(out),
                 [code](const Message& m) { return m.code == code; });
    return out;
}

std::vector<std::string> ScriptedCallback::skips() const
{
    std::vector<std::string> out;
    // Only the low byte of the value is the code shown: a value of 0x0103 for a.txt gives
    // "a.txt:3".
    for (const auto& m : of(QVN_MSG_SKIPPED))
        out.push_back(m.text + ":" + std::to_string(m.value & 0xFF));
    return out;
}

std::int64_t ScriptedCallback::progressSum() const
{
    // Summed in 64 bits, since several 32-bit values together can exceed the range of one.
    std::int64_t sum = 0;
    for (const auto& m : of(QVN_MSG_PROGRESS))
        sum += m.value;
    return sum;
}

std::int32_t QVN_STDCALL ScriptedCallback::entry(TZEDCallbackInfo* info)
{
    auto* self = static_cast<ScriptedCallback*>(info->caller);
    // Recorded before the answer edits the record, so messages hold what the engine sent and not
    // the reply. strnlen keeps the read inside the array even if the text fills it without a
    // terminator.
    self->messages.push_back({info->messageCode, info->flags, info->value, std::string(info->text, strnlen(info->text, sizeof info->text))});
    // A script replaces the default answers altogether: once one is set, an overwrite question no
    // longer gets value 1 unless the script sets it.
    if (self->answer)
        return self->answer(*info);
    if (info->messageCode == QVN_MSG_OVERWRITE)
        info->value = 1;
    return QVN_CALLBACK_GO_ON;
}

std::function<std::int32_t(TZEDCallbackInfo&)> stopAt(std::uint32_t code, int n)
{
    // Held by shared_ptr because std::function copies its lambda: all copies then advance one
    // count. Only messages of the given code count, and with n = 3 the third gets the stop while a
    // fourth would go on again.
    auto seen = std::make_shared<int>(0);
    return [=](TZEDCallbackInfo& info) {
        return info.messageCode == code && ++*seen == n ? QVN_CALLBACK_STOP : QVN_CALLBACK_GO_ON;
    };
}

std::function<std::int32_t(TZEDCallbackInfo&)> passwords(std::deque<std::string> answers)
{
    auto left = std::make_shared<std::deque<std::string>>(std::move(answers));
    return [left](TZEDCallbackInfo& info) {
        if (info.messageCode != QVN_MSG_PASSWORD)
            return QVN_CALLBACK_GO_ON;
        std::string next = left->empty() ? std::string() : left->front();
        if (!left->empty())
            left->pop_front();
        // Flag 1 says a password was entered. With answers {"a"}, the first request gets flag 1
        // and "a", the second flag 0 and an empty text.
        info.flags = next.empty() ? 0 : 1;
        // A password longer than the field is cut to fit, and the text is terminated in either
        // case.
        std::snprintf(info.text, sizeof info.text, "%s", next.c_str());
        return QVN_CALLBACK_GO_ON;
    };
}

ZipBlock::ZipBlock(ScriptedCallback& callback, std::string zipFile)
{
    params.caller = &callback;
    params.version = QVN_ENGINE_BLOCK_VERSION;
    params.callback = &ScriptedCallback::entry;
    params.noFolderEntries = 0;
    params.quiet = -1;
    params.level = 9;
    params.recurse = 0xFFFF;
    params.grow = -1;
    params.zipFileName = keep(std::move(zipFile));
    params.tempDir = keep("");
    params.check = QVN_ENGINE_BLOCK_CHECK;
}

const char* ZipBlock::keep(std::string text)
{
    // A deque leaves its elements in place on push_back, so pointers returned earlier stay valid.
    // A vector could move the strings and leave those pointers dangling.
    texts_.push_back(std::move(text));
    return texts_.back().c_str();
}

ZipBlock& ZipBlock::spec(std::string fileSpec, std::string baseDir, bool recurse, std::string password)
{
    // Zeroed first, so without a password the pointer stays null and encrypt stays 0.
    TZipFileSpec s{};
    s.fileSpec = keep(std::move(fileSpec));
    s.baseDir = keep(std::move(baseDir));
    s.recurse = recurse ? 0xFFFF : 0;
    if (!password.empty()) {
        s.password = keep(std::move(password));
        s.encrypt = -1;
    }
    specs_.push_back(s);
    return *this;
}

std::int32_t ZipBlock::run()
{
    // Count and pointer are taken only now, because each spec() call may reallocate specs_.
    params.specCount = static_cast<std::int32_t>(specs_.size());
    params.specs = specs_.data();
    if (!engines::LoadZipDll())
        throw std::runtime_error("ZipDll.dll does not load");
    return engines::RunZipDll(params);
}

UnzBlock::UnzBlock(ScriptedCallback& callback, std::string zipFile, std::string extractDir)
{
    params.caller = &callback;
    params.version = QVN_ENGINE_BLOCK_VERSION;
    params.callback = &ScriptedCallback::entry;
    params.verifyCrc = -1;
    params.recreateFolders = -1;
    params.overwriteAsk = -1;
    params.zipFileName = keep(std::move(zipFile));
    params.passwordTries = 3;
    params.extractDir = keep(std::move(extractDir));
    params.check = QVN_ENGINE_BLOCK_CHECK;
}

const char* UnzBlock::keep(std::string text)
{
    texts_.push_back(std::move(text));
    return texts_.back().c_str();
}

UnzBlock& UnzBlock::member(std::string name)
{
    TUnzFileSpec s{};
    s.fileSpec = keep(std::move(name));
    specs_.push_back(s);
    return *this;
}

UnzBlock& UnzBlock::password(std::string text)
{
    params.password = keep(std::move(text));
    return *this;
}

std::int32_t UnzBlock::run()
{
    params.specCount = static_cast<std::int32_t>(specs_.size());
    // With no member named, the engine gets a null list and a count of 0, which extracts the whole
    // archive; extractAll() relies on this.
    params.specs = specs_.empty() ? nullptr : specs_.data();
    if (!engines::LoadUnzDll())
        throw std::runtime_error("UnzDll.dll does not load");
    return engines::RunUnzDll(params);
}

std::vector<std::pair<std::string, std::string>> treeOf(const std::string& hostFolder)
{
    namespace fs = std::filesystem;
    // Folders are listed too, so an empty one left behind shows up in a comparison. Sorting at the
    // end makes the result independent of the iteration order.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(hostFolder)) {
        std::string rel = fs::relative(e.path(), hostFolder).string();
        if (e.is_directory())
            out.emplace_back(rel + "/", "");
        else
            out.emplace_back(rel, TempDrive::readFile(e.path().string()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace qvn::test

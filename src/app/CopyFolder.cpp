#include <chrono>
#include <memory>

#include "app/FolderBackup.h"
#include "platform/FileSearch.h"
#include "platform/FileSystem.h"

namespace qvn::app {

namespace {

// Copies a tree file by file, asking before it replaces anything, and shows
// its progress once the copy has taken more than a moment.
class FolderCopy {
public:
    explicit FolderCopy(ui::UiServices& ui) : ui_(ui), start_(std::chrono::steady_clock::now()) {}

    // False when the user cancelled or a file could not be copied.
    bool copy(const std::string& source, const std::string& destination)
    {
        if (!platform::directoryExists(destination) && !platform::createDir(destination))
            return false;
        for (const platform::SearchRec& entry : platform::findFiles(source + "\\*.*", platform::attr::AnyFile)) {
            if (entry.name == "." || entry.name == "..")
                continue;
            const std::string from = source + "\\" + entry.name;
            const std::string to = destination + "\\" + entry.name;
            const bool copied = (entry.attributes & platform::attr::Directory) != 0 ? copy(from, to)
                                                                                   : copyFile(from, to, entry.size);
            if (!copied)
                return false;
        }
        return true;
    }

private:
    bool copyFile(const std::string& from, const std::string& to, std::int64_t size)
    {
        showProgress(from);
        if (progress_ && progress_->cancelRequested())
            return false; // the progress box's Cancel, as Cancel on a question
        if (platform::copyFile(from, to, true)) {
            bytesDone_ += size;
            return true;
        }
        if (!platform::fileExists(to))
            return false;
        const ui::Answer answer = ui_.messageBox(
            {"The file \"" + to + "\" already exists.\nReplace it with \"" + from + "\"?\n(Yes: replace, "
             "No: keep it and go on, Cancel: stop copying)",
             {}, ui::Buttons::YesNoCancel, ui::Icon::Question, ui::Answer::Yes});
        if (answer == ui::Answer::Cancel)
            return false;
        if (answer == ui::Answer::No)
            return true;
        if (!platform::copyFile(from, to, false))
            return false;
        bytesDone_ += size;
        return true;
    }

    void showProgress(const std::string& file)
    {
        if (!progress_ && std::chrono::steady_clock::now() - start_ > std::chrono::seconds(1))
            progress_ = ui_.beginTransferProgress();
        if (progress_)
            progress_->update({"Copying", file, bytesDone_, std::nullopt});
    }

    ui::UiServices& ui_;
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<ui::TransferProgress> progress_;
    std::int64_t bytesDone_ = 0;
};

// A folder text without a trailing backslash (a drive root keeps its own).
std::string withoutTrailingBackslash(std::string folder)
{
    if (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

} // namespace

bool CopyFolder(ui::UiServices& ui, const std::string& source, const std::string& destination)
{
    const std::string from = withoutTrailingBackslash(source);
    if (!platform::directoryExists(from))
        return false;
    return FolderCopy(ui).copy(from, withoutTrailingBackslash(destination));
}

} // namespace qvn::app

// libFuzzer target: arbitrary bytes as an archive file, opened and its
// directory read by the archive component. The first byte puts the file on a
// fixed drive or on disk 1 of a multi-disk set in a removable drive, where
// the disk prompts come up. Any crash, sanitizer report, leak or exception
// other than the component's own errors is a finding. The archive's record
// fields are mutated as well as its bytes (QVN_FUZZ_MUTATE: fields, bytes or
// mixed).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ZipFieldMutator.h"
#include "platform/DriveMap.h"
#include "platform/Error.h"
#include "ui/UiServices.h"
#include "zip/TZip.h"

namespace {

// A user who presses OK on the first few disk prompts without changing the
// disk, then Cancel; every input box is cancelled.
class StubbornUser : public qvn::ui::UiServices {
public:
    StubbornUser() : UiServices("fuzz") {}
    qvn::ui::Answer messageBox(const qvn::ui::MessageBoxRequest&) override
    {
        return ++boxes_ <= 3 ? qvn::ui::Answer::Ok : qvn::ui::Answer::Cancel;
    }
    std::optional<std::string> inputBox(const qvn::ui::InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFileDialog() override { return std::nullopt; }
    void processMessages() override {}
    void beep() override {}
    std::unique_ptr<qvn::ui::ProgressDialog> createProgressDialog(qvn::ui::ProgressDialog::CancelListener) override
    {
        return nullptr;
    }
    std::unique_ptr<qvn::ui::TransferProgress> beginTransferProgress() override { return nullptr; }

private:
    int boxes_ = 0;
};

// The folders of the drives, removed when the fuzzer ends.
struct DriveFolders {
    std::string root = std::filesystem::temp_directory_path().string() + "/qvn-fuzz-" + std::to_string(::getpid());
    ~DriveFolders()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

// C: (fixed) and A: (removable, labelled as disk 1 of a set) are folders of
// their own for this process; the result is the folder holding both.
const std::string& driveFolders()
{
    static const DriveFolders folders;
    static const std::string folder = [] {
        const std::string& root = folders.root;
        std::filesystem::create_directories(root + "/C");
        std::filesystem::create_directories(root + "/A");
        std::ofstream(root + "/A/.windows-label") << "PKBACK# 001\n";
        qvn::platform::DriveMap map;
        map.map('C', root + "/C");
        map.map('A', root + "/A", qvn::platform::DriveType::Removable);
        qvn::platform::setDriveMap(map);
        return root;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool removable = (data[0] & 1) != 0;
    {
        std::ofstream out(driveFolders() + (removable ? "/A/a.zip" : "/C/a.zip"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    StubbornUser ui;
    qvn::zip::TZip zip(ui);
    try {
        zip.OpenZipFile(removable ? "A:\\a.zip" : "C:\\a.zip");
        zip.ReadDirectory();
    } catch (const qvn::Error&) {
        // The component's errors, range and overflow errors included.
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// The first byte chooses the drive; the archive follows it.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    if (size < 2 || maxSize < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    return 1 + qvn::fuzz::mutateByMode(data + 1, size - 1, maxSize - 1, seed);
}

// libFuzzer target: arbitrary bytes as an archive file, opened and its
// directory read by the archive component. Any crash, sanitizer report,
// leak or exception other than the component's own errors is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/DriveMap.h"
#include "platform/Error.h"
#include "ui/UiServices.h"
#include "zip/TZip.h"

namespace {

// Nobody answers: every box takes Cancel, every input box is cancelled.
class NoUser : public qvn::ui::UiServices {
public:
    NoUser() : UiServices("fuzz") {}
    qvn::ui::Answer messageBox(const qvn::ui::MessageBoxRequest&) override { return qvn::ui::Answer::Cancel; }
    std::optional<std::string> inputBox(const qvn::ui::InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFileDialog() override { return std::nullopt; }
    void processMessages() override {}
    void beep() override {}
    std::unique_ptr<qvn::ui::ProgressDialog> createProgressDialog(qvn::ui::ProgressDialog::CancelListener) override
    {
        return nullptr;
    }
    std::unique_ptr<qvn::ui::TransferProgress> beginTransferProgress() override { return nullptr; }
};

// C: is a folder of its own for this process.
const std::string& driveFolder()
{
    static const std::string folder = [] {
        const std::string path = std::filesystem::temp_directory_path().string() + "/qvn-fuzz-" +
                                 std::to_string(::getpid());
        std::filesystem::create_directories(path);
        qvn::platform::DriveMap map;
        map.map('C', path);
        qvn::platform::setDriveMap(map);
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(driveFolder() + "/a.zip", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    NoUser ui;
    qvn::zip::TZip zip(ui);
    try {
        zip.OpenZipFile("C:\\a.zip");
        zip.ReadDirectory();
    } catch (const qvn::Error&) {
        // The component's errors, range and overflow errors included.
    }
    return 0;
}

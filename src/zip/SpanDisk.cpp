/*
 * Finds out which disk of a multi-disk archive is in a drive and asks the user to change it. The
 * number comes from the volume label, which is read again on each round of the asking loop, so
 * nothing is remembered between prompts. A failed check or an unreadable number gives 0.
 */
#include "zip/SpanDisk.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "ui/UiServices.h"
#include "zip/Format.h"
#include "zip/Messages.h"
#include "zip/PathUtils.h"

namespace qvn::zip {

namespace {

constexpr std::string_view SpanLabelPrefix = "PKBACK# ";
constexpr std::size_t LabelBufferSize = 256;

} // namespace

platform::DriveType GetDriveTypeOfFile(std::string_view fileName)
{
    if (fileName.empty())
        return platform::DriveType::NoRootDir;
    return platform::driveType(AddTrailingBackslash(platform::extractFileDrive(fileName)));
}

bool GetVolumeLabel(std::string_view drive, std::string& label)
{
    label.clear();
    const std::optional<std::string> found = platform::volumeLabel(AddTrailingBackslash(drive));
    if (!found)
        return false;
    const std::string_view text(*found);
    // Without a zero byte find gives npos, so the minimum is 256, and substr shortens that to the
    // text's real length.
    label = text.substr(0, std::min(text.find('\0'), LabelBufferSize));
    return true;
}

std::int32_t GetSpanDiskNumber(std::string_view fileName)
{
    std::string label;
    if (!platform::fileExists(fileName) || GetDriveTypeOfFile(fileName) != platform::DriveType::Removable ||
        !GetVolumeLabel(platform::extractFileDrive(fileName), label) || !label.starts_with(SpanLabelPrefix))
        return 0;
    try {
        // For "PKBACK# 012" the prefix takes 8 characters and "012" is converted; a label that
        // ends at the prefix gives an empty text, not a range error.
        return platform::strToInt(std::string_view(label).substr(SpanLabelPrefix.size(), 3));
    } catch (const platform::ConvertError&) {
        return 0;
    }
}

bool askForDisk(ui::UiServices& ui, const char* prompt, std::int32_t disk)
{
    const ui::MessageBoxRequest request{format(prompt, std::to_string(disk)), {}, ui::Buttons::OkCancel,
                                        ui::Icon::Information, ui::Answer::Cancel};
    return ui.messageBox(request) == ui::Answer::Ok;
}

bool RequestSpanDisk(ui::UiServices& ui, std::string_view fileName, std::int32_t disk)
{
    // The label is checked before the first prompt, so the right disk already in place raises no
    // question.
    while (GetSpanDiskNumber(fileName) != disk)
        if (!askForDisk(ui, msg::InsertDisk, disk))
            return false;
    return true;
}

} // namespace qvn::zip

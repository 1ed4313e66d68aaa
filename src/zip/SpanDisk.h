#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DriveMap.h"

namespace qvn::ui {
class UiServices;
}

// The disks of an archive spread over several removable disks: each disk's
// volume label is "PKBACK# " followed by its number.
namespace qvn::zip {

// The drive type of the drive a file lies on; NoRootDir for an empty name.
platform::DriveType GetDriveTypeOfFile(std::string_view fileName);

// The volume label of a drive ("A:" or "\\server\share"): true and the label
// (at most 256 characters, up to its first zero byte) when the query works.
bool GetVolumeLabel(std::string_view drive, std::string& label);

// The number of the disk holding the file, read from the label of its
// removable drive; 0 when the file is missing, the drive not removable, or
// the label not one of a multi-disk archive.
std::int32_t GetSpanDiskNumber(std::string_view fileName);

// Asks the user for the wanted disk until it is in the drive: true then,
// false when the user does not press OK.
bool RequestSpanDisk(ui::UiServices& ui, std::string_view fileName, std::int32_t disk);

// Asks with one of the disk prompts; true when the user pressed OK. The
// default answer is Cancel, so that a run without a user cannot loop.
bool askForDisk(ui::UiServices& ui, const char* prompt, std::int32_t disk);

} // namespace qvn::zip

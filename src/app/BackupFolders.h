#pragma once

#include <string>
#include <vector>

namespace qvn::app {

// The folder the backups go to, and whose files the developer panel lists.
inline constexpr const char* backupFolder = "D:\\zZipBackup\\";

// The built-in list of working folders the developer panel backs up, in the
// order the list shows them.
const std::vector<std::string>& backupFolderList();

} // namespace qvn::app

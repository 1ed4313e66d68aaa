#pragma once

#include <string>
#include <vector>

namespace qvn::app {

// The folder the backups go to, and whose files the developer panel lists.
inline constexpr const char* backupFolder = "D:\\zZipBackup\\";

// The built-in list of working folders the developer panel backs up, in the
// order the list shows them.
const std::vector<std::string>& backupFolderList();

// Whether the developer panel shows: the marker file exists. Asked once, when
// the main window is made.
bool developerPanelEnabled();

// The names of the files of the backup folder, for the panel's file list. The
// folder is entered to be listed, as the original list box did (a missing
// folder raises the input/output error of that change), and left again: the
// open-file dialog starts where the program was started, not in the backups.
std::vector<std::string> backupFolderFileNames();

} // namespace qvn::app

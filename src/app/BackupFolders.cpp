/*
 * Holds the fixed folder list and reads the disk for the panel's marker file and the backup
 * folder's file names.
 */
#include "app/BackupFolders.h"

#include "platform/FileSearch.h"
#include "platform/FileSystem.h"

namespace qvn::app {

namespace {

constexpr const char* developerMarkerFile = "D:\\_ForMe\\morvale.txt";

} // namespace

const std::vector<std::string>& backupFolderList()
{
    // backUpFixedFolders takes the first ten entries by index, so keep at least ten and mind their
    // order.
    static const std::vector<std::string> folders = {
        "D:\\Merovan",          "D:\\Projects",         "D:\\ProjectsKelnor",
        "D:\\ProjQXT_R",        "D:\\ProjQXT_RW9",      "D:\\ProjQXT_R2009",
        "D:\\ProjectsZint",     "D:\\Merovan_Internet", "D:\\Merovan_Tableta",
        "D:\\ADT_ANDROID",      "D:\\Merovan_Tools\\Basic Server",
    };
    return folders;
}

bool developerPanelEnabled()
{
    return platform::fileExists(developerMarkerFile);
}

std::vector<std::string> backupFolderFileNames()
{
    // Made before the folder change, to return to the starting folder even when the listing
    // throws.
    const platform::CurrentDirGuard returnAfterwards;
    platform::changeDir(backupFolder);
    std::vector<std::string> names;
    for (const platform::SearchRec& entry : platform::findFiles(std::string(backupFolder) + "*.*", 0))
        if ((entry.attributes & platform::attr::Directory) == 0)
            names.push_back(entry.name);
    return names;
}

} // namespace qvn::app

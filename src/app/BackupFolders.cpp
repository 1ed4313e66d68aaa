#include "app/BackupFolders.h"

namespace qvn::app {

const std::vector<std::string>& backupFolderList()
{
    static const std::vector<std::string> folders = {
        "D:\\Merovan",          "D:\\Projects",         "D:\\ProjectsKelnor",
        "D:\\ProjQXT_R",        "D:\\ProjQXT_RW9",      "D:\\ProjQXT_R2009",
        "D:\\ProjectsZint",     "D:\\Merovan_Internet", "D:\\Merovan_Tableta",
        "D:\\ADT_ANDROID",      "D:\\Merovan_Tools\\Basic Server",
    };
    return folders;
}

} // namespace qvn::app

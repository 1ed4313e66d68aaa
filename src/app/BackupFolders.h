#pragma once

#include <string>
#include <vector>

namespace qvn::app {

// The built-in list of working folders the developer panel backs up, in the
// order the list shows them.
const std::vector<std::string>& backupFolderList();

} // namespace qvn::app

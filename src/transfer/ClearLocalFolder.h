#pragma once

#include <string>

namespace qvn::transfer {

// Deletes every file of a folder tree, depth first, and leaves every folder
// in place. Files that cannot be deleted (read-only, in use) stay; a missing
// folder is no error. The folder text is used as given: one that ends in "\"
// yields doubled separators, which reach the same files. A folder that is a
// symbolic link is not entered, so nothing outside the tree is touched.
void clearLocalFolder(const std::string& folder);

} // namespace qvn::transfer

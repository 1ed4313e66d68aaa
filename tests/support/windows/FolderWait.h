#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace qvn::test {

// Waits until the condition holds, woken by the folder's change
// notifications (files created, renamed or written); false when it did not
// hold within the bound. For what a Unix program started under Wine leaves
// in a folder: Wine gives no handle to wait on such a program.
bool waitInFolder(const std::string& folder, const std::function<bool()>& condition, std::chrono::seconds bound);

} // namespace qvn::test

#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvn::zip {

class TZip;

// Shows a precondition's text: OK button, information icon, the title.
void informUser(TZip& zip, const std::string& text);

// The error for a library that would not load: Unable to load "ZipDll.dll".
[[noreturn]] void unableToLoad(const char* libraryName);

// Runs the engine, with the progress dialog when ShowProgressDialog asks for
// it: created, shown (and pending messages handled once when
// pumpBeforeRun), then freed and ProgressForm cleared whatever happens. An
// error the callback met is raised now; a negative count is a range error.
std::int32_t runEngine(TZip& zip, bool pumpBeforeRun, const std::function<std::int32_t()>& run);

} // namespace qvn::zip

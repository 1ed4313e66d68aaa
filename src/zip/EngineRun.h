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
// pumpBeforeRun), then freed and ProgressForm cleared whatever happens. The
// engine's result as it returned it.
std::int32_t runEngine(TZip& zip, bool pumpBeforeRun, const std::function<std::int32_t()>& run);

// Raises what a run ended with: an error the callback met, or the engine's
// report that the run failed (its reason); else a range error for a
// negative result.
void raiseRunFailure(TZip& zip, std::int32_t result);

} // namespace qvn::zip

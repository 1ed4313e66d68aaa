#pragma once

#include <cstdint>

#include "engines/EngineAbi.h"

namespace qvn::zip {

// The one routine both engine libraries call during a run. It works on the
// run (EngineRun) named by the record's caller field: raises its TZip's
// events, drives its progress dialog, keeps its batch counters, asks the
// user the engine's
// questions and writes the answers into the record, and lets pending window
// messages be handled. QVN_CALLBACK_STOP once the user has cancelled. No
// exception ever leaves it: an error becomes a stop, and the run raises it
// once the engine has returned.
std::int32_t QVN_STDCALL EngineCallback(TZEDCallbackInfo* info);

} // namespace qvn::zip

#pragma once

#include <string>

#include "engines/EngineAbi.h"

// The engine's questions to the user during a run, and the helpers the
// callback shares with them.
namespace qvn::zip {

class EngineRun;

// The record's text: up to its NUL, or all 512 bytes when it has none.
std::string recordText(const TZEDCallbackInfo& info);

// Message 8: asks for a password and writes it into the record (flags 1), or
// after an empty entry asks whether to go on (flags 0, value 0). Where no
// password can be asked for, answers at once as for an empty entry.
void askPassword(EngineRun& run, TZEDCallbackInfo& info);

// Message 9: asks whether to extract a damaged file anyway (flags 1 / 0).
void askAboutDamagedFile(EngineRun& run, TZEDCallbackInfo& info);

// Message 10: overwrite (value 1) or keep (value 0) an existing file, as
// ExtractOptions decide, asking the user only with bit 3 alone.
void answerOverwriteQuery(EngineRun& run, TZEDCallbackInfo& info);

} // namespace qvn::zip

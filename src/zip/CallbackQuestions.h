#pragma once

#include <string>

#include "engines/EngineAbi.h"
#include "ui/ProgressDialog.h"

// The engine's questions to the user during a run, and the helpers the
// callback shares with them.
namespace qvn::zip {

class TZip;

// The record's text: up to its NUL, or all 512 bytes when it has none.
std::string recordText(const TZEDCallbackInfo& info);

// The progress dialog of the run, when it is wanted and exists.
ui::ProgressDialog* dialogOf(TZip& zip);

// Message 8: asks for a password and writes it into the record (flags 1), or
// after an empty entry asks whether to go on (flags 0, value 0). Where no
// password can be asked for, answers at once as for an empty entry.
void askPassword(TZip& zip, TZEDCallbackInfo& info);

// Message 9: asks whether to extract a damaged file anyway (flags 1 / 0).
void askAboutDamagedFile(TZip& zip, TZEDCallbackInfo& info);

// Message 10: overwrite (value 1) or keep (value 0) an existing file, as
// ExtractOptions decide, asking the user only with bit 3 alone.
void answerOverwriteQuery(TZip& zip, TZEDCallbackInfo& info);

} // namespace qvn::zip

#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/Boxes.h"

// The modal boxes of the windows, each with its caption resolved by the
// caller and owned by the window given.
namespace qvn::win32 {

// A message box: the system's own, or for Yes / Yes to all / No / Cancel
// (which the system's has not) a dialog of the same look. Facts and detail
// stand as paragraphs under the text.
ui::Answer showMessageBox(HWND owner, const std::string& caption, const ui::MessageBoxRequest& request);

// The input box: a prompt, a one-line edit (its text hidden for a secret)
// and OK / Cancel. The text on OK, nullopt on Cancel.
std::optional<std::string> showInputBox(HWND owner, const std::string& caption, const ui::InputBoxRequest& request);

} // namespace qvn::win32

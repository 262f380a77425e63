// The modal box of the standard error report.
#pragma once

#include <string>

namespace mottlex {

// Shows `text` under `caption` with the error icon and one OK button over
// the active window, and returns when the user has pressed OK.
void ShowErrorBox(const std::string& caption, const std::string& text);

}  // namespace mottlex

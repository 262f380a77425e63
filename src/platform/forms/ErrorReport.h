// The two text rules of the standard error report.
#pragma once

#include <string>

namespace mottlex {

// The message with a full stop appended when it is not empty and its last
// character's code is above that of "." (a letter, a digit, a Japanese
// character); a message ending in ".", a space, "!" or "," is kept as is.
std::string ErrorReportText(const std::string& message);

// The application title derived from the program file: its name without the
// folder, cut at the first ".", the first character as it stands and every
// other in lower case ("/opt/MOTTLEX.bin" gives "Mottlex", "build/mottlex"
// gives "mottlex").
std::string TitleFromProgramFile(const std::string& path);

}  // namespace mottlex

// What --version prints: the program and its version, then the libraries it
// runs with, one a line ("libpng: 1.6.39"); Qt only where the plot module
// can be loaded ("Qt: not available" otherwise).
#pragma once

#include <string>

namespace mottlex {

std::string VersionText();

}  // namespace mottlex

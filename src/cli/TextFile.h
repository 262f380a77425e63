// The command line's own files: the profile and spectrum tables.
#pragma once

#include <string>

namespace mottlex {

// Writes `text` to `path` as it stands (replacing the file). Empty, or what
// went wrong, naming the file: "cannot write PATH: reason".
std::string WriteTextFile(const std::string& path, const std::string& text);

}  // namespace mottlex

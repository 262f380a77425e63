// Paths as the profiles record them.
#pragma once

#include <string>

namespace mottlex {

// `path` made absolute and normal; as given when it is empty or cannot be.
std::string AbsolutePath(const std::string& path);

}  // namespace mottlex

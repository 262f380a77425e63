// The versions of the libraries the core runs with, for a program's
// --version: the ones loaded, which may differ from those it was built with.
#pragma once

#include <string>
#include <vector>

namespace mottlex {

struct TLibraryVersion {
  std::string name;  // "libpng", "libtiff", "FFTW"
  std::string version;
};

// libpng, libtiff and FFTW, in this order.
std::vector<TLibraryVersion> CoreLibraryVersions();

}  // namespace mottlex

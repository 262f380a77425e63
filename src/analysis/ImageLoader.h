// The loader's front door: opens any supported image file and hands it to
// the decoder its first bytes name.
#pragma once

#include <string>

#include "AnalysisTypes.h"
#include "ImageRows.h"

namespace mottlex {

// Opens the image at `path`. An 8-bit uncompressed bitmap of at most
// 2000 x 2000 is loaded into `image` as LoadGrayBitmap does; every other
// image comes back with a row reader, `image` untouched.
TLoadResult LoadGrayImage(const std::string& path, TGrayImage& image);

}  // namespace mottlex

// Turns a bitmap file into the image store, and the store into the grid.
#pragma once

#include <cstdint>
#include <string>

#include "AnalysisTypes.h"
#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// Reads the bitmap at `path`. An 8-bit uncompressed bitmap of at most
// 2000 x 2000 comes back Loaded with its pixel rows stored in `image`, bottom
// line of the picture in row 0, and its width and height set. Bitmaps the
// store does not hold (RLE8, 24- and 32-bit gray, more than 2000 pixels a
// side) come back Loaded with a row reader and leave `image` untouched, as
// does every other outcome.
TLoadResult LoadGrayBitmap(const std::string& path, TGrayImage& image);

// The same on a file already open.
TLoadResult LoadGrayBitmap(std::unique_ptr<InputFile> file, TGrayImage& image);

// Converts all 2048 x 2048 samples of `image` into `grid`, whatever the size
// of the image.
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid);

}  // namespace mottlex

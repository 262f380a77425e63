// Turns a bitmap file into the image store, and the store into the grid.
#pragma once

#include <cstdint>
#include <string>

#include "AnalysisTypes.h"
#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// Reads the bitmap at `path`. On Loaded the pixel rows are stored in `image`,
// bottom line of the picture in row 0, and its width and height are set; on
// every other outcome `image` is untouched.
TLoadResult LoadGrayBitmap(const std::string& path, TGrayImage& image);

// The same on a file already open. Bitmaps the store does not hold (RLE8,
// 24- and 32-bit gray, more than 2000 pixels a side) come back Loaded with a
// row reader and leave `image` untouched.
TLoadResult LoadGrayBitmap(std::unique_ptr<InputFile> file, TGrayImage& image);

// Converts all 2048 x 2048 samples of `image` into `grid`, whatever the size
// of the image.
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid);

}  // namespace mottlex

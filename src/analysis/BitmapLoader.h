// Turns a bitmap file into the image store, and the store into the grid.
#pragma once

#include <cstdint>
#include <string>

#include "AnalysisTypes.h"

namespace mottlex {

struct TLoadResult {
  TLoadOutcome outcome = TLoadOutcome::InputNotOpened;
  bool sizeRead = false;  // width and height below come from the header
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Reads the bitmap at `path`. On Loaded the pixel rows are stored in `image`,
// bottom line of the picture in row 0, and its width and height are set; on
// every other outcome `image` is untouched.
TLoadResult LoadGrayBitmap(const std::string& path, TGrayImage& image);

// Converts all 2048 x 2048 samples of `image` into `grid`, whatever the size
// of the image.
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid);

}  // namespace mottlex

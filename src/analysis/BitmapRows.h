// Bitmaps the image store does not hold, read one row at a time: 8-bit
// beyond 2000 pixels a side, RLE8, and 24- and 32-bit gray.
#pragma once

#include <memory>

#include "BitmapHeader.h"
#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// A reader of the rows of `file`, whose headers gave the accepted `layout`.
// Rows come in file order, 8-bit samples: palette indices as stored (8-bit
// forms), or the common value of the three channels of a gray pixel.
std::unique_ptr<TRowReader> OpenBitmapRows(std::unique_ptr<InputFile> file, const TBitmapLayout& layout);

}  // namespace mottlex

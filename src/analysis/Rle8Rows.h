// Our decoder of run-length encoded 8-bit bitmaps, one row at a time.
#pragma once

#include <memory>

#include "BitmapHeader.h"
#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// Decodes the RLE8 data of `file` from the layout's pixel offset. Pixels the
// data skips (end of line, delta, an early end of bitmap) are 0. A run past
// its row or a delta past the image gives CorruptRle; data that ends before
// the image is complete gives InputTruncated.
std::unique_ptr<TRowReader> OpenRle8Rows(std::unique_ptr<InputFile> file, const TBitmapLayout& layout);

}  // namespace mottlex

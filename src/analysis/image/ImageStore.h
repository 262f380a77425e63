// The program's single pixel store and sample grid, alive for the whole run
// of the program and never reallocated: 8-bit uncompressed bitmaps of at most
// 2000 x 2000 pixels are loaded into the store, converted into the grid and
// measured there.
#pragma once

#include <cstdint>

namespace mottlex {

// Largest image side the fixed matrices hold, and their fixed side. Larger
// images, and every form the matrices cannot hold, are streamed row by row.
inline constexpr std::int32_t kMaxImageSide = 2000;
inline constexpr std::int32_t kStoreSide = 2048;
inline constexpr std::int64_t kStoreCells = std::int64_t{kStoreSide} * kStoreSide;

// The pixel store of the last loaded bitmap. Only the top-left width x height
// corner is meaningful; the rest keeps whatever earlier loads left there.
struct TGrayImage {
  std::uint8_t samples[kStoreSide][kStoreSide];
  std::int32_t width;
  std::int32_t height;
};

// The samples of the image store as exact doubles, same indexing.
struct TSampleGrid {
  double cells[kStoreSide][kStoreSide];
};

TGrayImage& ProgramImage();
TSampleGrid& ProgramGrid();

// Converts all 2048 x 2048 samples of `image` into `grid`, whatever the size
// of the image.
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid);

}  // namespace mottlex

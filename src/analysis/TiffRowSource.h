// The decoded bytes of a Tiff image one row at a time, whether libtiff stores
// it in strips or in tiles. Rows come top first, samples interleaved, 16-bit
// samples already in this machine's byte order (libtiff swaps them).
#pragma once

#include <cstdint>
#include <memory>

#include "AnalysisTypes.h"
#include "TiffFile.h"

namespace mottlex {

class TTiffRowSource {
 public:
  virtual ~TTiffRowSource() = default;
  // Writes the next row's width x pixelBytes bytes to `destination`; Loaded,
  // or the outcome of the failure.
  virtual TLoadOutcome ReadRow(void* destination) = 0;
};

struct TTiffRowShape {
  std::uint32_t width = 0;
  std::uint32_t pixelBytes = 0;  // samples per pixel x bytes per sample
};

// Rows of a stripped image, decoded by libtiff one scanline at a time.
std::unique_ptr<TTiffRowSource> MakeStripRowSource(const TTiffFile& file);

// Rows of a tiled image, from one row of tiles decoded at a time. Null when
// that row of tiles would need more than kMaxTiffBuffer bytes.
std::unique_ptr<TTiffRowSource> MakeTileRowSource(const TTiffFile& file, TTiffRowShape shape);

}  // namespace mottlex

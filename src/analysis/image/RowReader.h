// Images the fixed matrices do not hold (other formats, 16-bit samples, more
// than 2000 pixels a side) reach the sums engine one row at a time through a
// TRowReader, so that memory does not grow with the image.
#pragma once

#include <cstdint>

#include "Outcomes.h"

namespace mottlex {

// Largest image the tool measures at all: each side, and pixels in all.
inline constexpr std::int32_t kMaxStreamSide = 65535;
inline constexpr std::int64_t kMaxPixels = 2147483647;

// What the tool knows of an image once its header has been read: the one
// description every loading path hands back.
struct TImageInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Samples are integers 0 .. maxValue; bitsPerSample is the file's own
  // (1, 2, 4, 8 or 16; for PGM the bits maxval needs).
  int bitsPerSample = 8;
  std::uint32_t maxValue = 255;
  // Rows arrive bottom line of the picture first (bitmaps), else top first.
  bool bottomUp = false;
  // Images the file holds (TIFF pages); the first is the one measured.
  int pageCount = 1;
  // Resolution the file states, in pixels per metre; 0 when it states none.
  double pixelsPerMetreX = 0;
  double pixelsPerMetreY = 0;
};

class TRowReader {
 public:
  virtual ~TRowReader() = default;
  virtual const TImageInfo& Info() const = 0;
  // Decodes the next row into `samples` (Info().width values, each at most
  // Info().maxValue). Nothing when it succeeded, or the outcome that ends the
  // run; after a failure it is not called again. Called exactly
  // Info().height times on the full path.
  virtual TLoadFailure ReadRow(std::uint16_t* samples) = 0;
};

}  // namespace mottlex

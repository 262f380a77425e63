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
  // (1 to 16; for PGM the bits maxval needs; for a palette image the bits
  // of its gray levels).
  int bitsPerSample = 8;
  std::uint32_t maxValue = 255;
  // How the rows arrive against the picture as it is displayed: bottom line
  // first (bitmaps, some TIFF orientations), else top first; each row right
  // to left when mirrored. Neither changes a statistic, only where a region
  // lies.
  bool bottomUp = false;
  bool mirrored = false;
  // Images the file holds (TIFF pages); the first is the one measured.
  int pageCount = 1;
  // The palette has colour entries that the picture uses: the samples are
  // the palette indices, not what is displayed.
  bool paletteIndices = false;
  // The file's samples are signed integers, handed on shifted by
  // 2^(bitsPerSample - 1) so that the smallest is 0.
  bool signedSamples = false;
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
  // Passes over the next row, as ReadRow does, for a caller that does not
  // want its samples (the rows above a region); `scratch` holds a row, for
  // readers that must decode it all the same. Counts as one of the calls.
  virtual TLoadFailure SkipRow(std::uint16_t* scratch) { return ReadRow(scratch); }
};

}  // namespace mottlex

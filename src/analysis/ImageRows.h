// Images the fixed matrices do not hold (other formats, 16-bit samples, more
// than 2000 pixels a side) reach the sums engine one row at a time through a
// TRowReader, so that memory does not grow with the image.
#pragma once

#include <cstdint>
#include <memory>

#include "AnalysisTypes.h"

namespace mottlex {

// What a reader knows once it has read the file's header.
struct TImageInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Samples are integers 0 .. maxValue; bitsPerSample is the file's own
  // (1, 2, 4, 8 or 16; for PGM the bits maxval needs).
  int bitsPerSample = 8;
  std::uint32_t maxValue = 255;
  // Rows arrive bottom line of the picture first (bitmaps), else top first.
  bool bottomUp = false;
  // The file holds further images after the one measured (TIFF pages).
  bool morePages = false;
  // Resolution the file states, in pixels per metre; 0 when it states none.
  double pixelsPerMetreX = 0;
  double pixelsPerMetreY = 0;
};

class TRowReader {
 public:
  virtual ~TRowReader() = default;
  virtual const TImageInfo& Info() const = 0;
  // Decodes the next row into `samples` (Info().width values, each at most
  // Info().maxValue). Returns Loaded, or the outcome that ends the run; after
  // a failure it is not called again. Called exactly Info().height times on
  // the full path.
  virtual TLoadOutcome ReadRow(std::uint16_t* samples) = 0;
};

// What opening an image gives the run. On Loaded either the samples are in
// the image store (rows is empty: an 8-bit uncompressed bitmap of at most
// 2000 x 2000), or `rows` delivers them one row at a time.
struct TLoadResult {
  TLoadOutcome outcome = TLoadOutcome::InputNotOpened;
  bool sizeRead = false;  // width and height below come from the header
  std::int32_t width = 0;
  std::int32_t height = 0;
  // On Loaded: the image's bits per sample and resolution (also for images
  // in the store).
  TImageInfo info;
  std::unique_ptr<TRowReader> rows;
};

// The checks every format shares, once its header is read: width and height
// 0..65535 (a negative or larger value is too large), and at most
// kMaxPixels in all. Loaded when they pass.
TLoadOutcome CheckStreamedSize(std::int64_t width, std::int64_t height);

}  // namespace mottlex

// Types shared by the run, the loader, the statistics stage and the window.
#pragma once

#include <cstdint>
#include <string>

namespace mottlex {

// Largest image side the fixed matrices hold, and their fixed side. Larger
// images, and every form the matrices cannot hold, are streamed row by row.
inline constexpr std::int32_t kMaxImageSide = 2000;
inline constexpr std::int32_t kStoreSide = 2048;
inline constexpr std::int64_t kStoreCells = std::int64_t{kStoreSide} * kStoreSide;

// Largest image the tool measures at all: each side, and pixels in all.
inline constexpr std::int32_t kMaxStreamSide = 65535;
inline constexpr std::int64_t kMaxPixels = 2147483647;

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

enum class TLoadOutcome {
  InputNotOpened,
  NotBitmap,
  InputTruncated,
  WidthTooLarge,
  HeightTooLarge,
  NotEightBit,
  Compressed,
  TooManyPixels,       // width x height above kMaxPixels
  CorruptRle,          // RLE8 data that runs past its row or image, or an unknown escape
  CorruptImage,        // data the decoder rejects: bad checksum, bad stream, bad token
  NotGray,             // a colour pixel in a PNG, TIFF or PPM
  Transparent,         // a pixel that is not fully opaque
  UnsupportedSamples,  // sample formats other than 1-16 bit unsigned integers
  SampleAboveMaxval,   // a PGM/PPM sample above the file's maxval
  LossyJpeg,           // JPEG: lossy compression changes the noise itself
  RegionOutside,       // the region asked for does not lie inside the image
  RegionTooSmall,      // the region asked for is smaller than 11 x 11
  Loaded,
};

enum class TNoiseOutcome {
  ResultFileNotOpened,
  ResultFileNotWritten,
  NoNoise,
  Measured,
};

enum class TResultSlot {
  HorizontalLag1,
  HorizontalLag2,
  VerticalLag1,
  VerticalLag2,
};

// How a run talks to whoever shows it (the window, the command line, a test).
// Texts are UTF-8.
class TRunReporter {
 public:
  virtual ~TRunReporter() = default;
  virtual void AddLogLine(const std::string& text) = 0;
  virtual void SetRunCaption(const std::string& text) = 0;
  virtual void ShowImageSize(std::int32_t width, std::int32_t height) = 0;
  virtual void ShowResult(TResultSlot slot, const std::string& text) = 0;
};

}  // namespace mottlex

// How the stages of a run end: the loader's outcomes, the statistics stage's
// and the run's own. Only the run turns them into messages (RunMessages).
#pragma once

#include <optional>

namespace mottlex {

enum class TLoadOutcome {
  InputNotOpened,
  NotBitmap,
  NotSupportedImage,   // no format we read, in a file not named *.bmp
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
  UnsupportedSamples,  // sample formats other than 1-16 bit integers
  FloatingPointSamples,  // TIFF samples in floating point
  UnsupportedCompression,  // a TIFF compression libtiff cannot decode
  TurnedTooLarge,      // a TIFF turned on its side for display, too large to turn in memory
  SampleAboveMaxval,   // a PGM/PPM sample above the file's maxval
  SampleAboveBits,     // a sample of an array above 2^bits - 1 for the bits it was given
  LossyJpeg,           // JPEG: lossy compression changes the noise itself
  RegionOutside,       // the region asked for does not lie inside the image
  RegionTooSmall,      // the region asked for is smaller than 11 x 11
  TileLargerThanImage,    // the tile asked for is wider or higher than the image (or region)
  TileWithoutResolution,  // a tile in millimetres, and the file states no resolution
  TileTooSmall,           // a tile in millimetres below 2 pixels a side
  TooManyTiles,           // more than kMaxTiles whole tiles
  Loaded,
};

// What a step of loading gives back: nothing when it went well, otherwise
// the outcome that ends the load (a row that cannot be decoded, a region
// that does not fit, a size that is refused).
using TLoadFailure = std::optional<TLoadOutcome>;

enum class TNoiseOutcome {
  ResultFileNotOpened,
  ResultFileNotWritten,
  NoNoise,
  Measured,
};

// Why a run on repeat scans refused them, beyond a scan's own load outcome.
enum class TRepeatOutcome {
  TooFewScans,
  TooManyScans,
  ScanNotMeasured,    // names the scan whose load outcome was logged before it
  DifferentSize,
  DifferentDepth,     // bits per sample or the range of the samples
  DifferentRowOrder,  // a bitmap read bottom line first beside top-first scans
};

// How a run ended, for callers that need an exit status (the command line).
// The window ignores it: everything the user sees goes through the reporter.
enum class TRunEnd {
  Measured,
  NoNoise,
  Failed,
};

}  // namespace mottlex

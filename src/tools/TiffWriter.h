// Writes Tiff files through libtiff for the tests and the fuzz corpus: every
// field a reader test may want to vary, the samples given as plain numbers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mottlex {

struct TTiffRecipe {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samplesPerPixel = 1;
  std::uint16_t bitsPerSample = 8;  // 8, 16 and 32 are written as such, others bit-packed
  std::uint16_t sampleFormat = 1;   // SAMPLEFORMAT_UINT; 2 signed, 3 float (32-bit)
  std::uint16_t photometric = 1;    // PHOTOMETRIC_MINISBLACK
  std::uint16_t planarConfig = 1;   // PLANARCONFIG_CONTIG
  std::uint16_t compression = 1;    // COMPRESSION_NONE
  std::uint16_t predictor = 1;      // none; 2 is horizontal differencing
  std::uint16_t extraSamples = 0;   // that many of the samples are extra samples
  // The kind of each extra sample (0 unspecified, 1 associated alpha, 2
  // alpha); those not listed are unspecified.
  std::vector<std::uint16_t> extraSampleKinds;
  std::uint16_t orientation = 0;      // the Orientation tag; 0 writes none
  // Palette images: red, green, blue of each entry (16-bit values); empty:
  // the gray ramp 0 .. 65535 over the 2^bits entries.
  std::vector<std::array<std::uint16_t, 3>> colorMap;
  bool bigEndian = false;
  bool bigTiff = false;
  std::uint32_t rowsPerStrip = 0;  // 0: libtiff's choice
  std::uint32_t tileWidth = 0;     // both nonzero: tiles of that size
  std::uint32_t tileLength = 0;
  std::int64_t writtenRows = -1;  // rows whose data is written; -1: all
  // XResolution, YResolution and ResolutionUnit; unit 0 writes none of them.
  float xResolution = 0;
  float yResolution = 0;
  std::uint16_t resolutionUnit = 0;
  // Interleaved samples, width x samplesPerPixel per row, top row first.
  std::vector<std::uint32_t> samples;
  // Further images written after this one in the same file.
  std::vector<TTiffRecipe> laterPages;
};

// A gray recipe: one `bits`-bit sample per pixel, pseudo-random from `seed`.
TTiffRecipe NoisyGrayTiff(std::uint32_t width, std::uint32_t height, std::uint16_t bits, std::uint32_t seed = 1);

// An RGB recipe whose pixels all have R = G = B: the gray of NoisyGrayTiff.
TTiffRecipe GrayRgbTiff(std::uint32_t width, std::uint32_t height, std::uint16_t bits, std::uint32_t seed = 1);

// The file libtiff writes for `recipe`; empty when libtiff refuses it.
std::vector<std::uint8_t> EncodeTiff(const TTiffRecipe& recipe);

// `file` (little-endian, classic) with the one value of `tag` in its first
// directory replaced, written as a LONG where a SHORT cannot hold it: how
// the tests make headers that lie. Throws std::invalid_argument when the
// tag is not there.
std::vector<std::uint8_t> WithTiffTag(std::vector<std::uint8_t> file, std::uint16_t tag, std::uint32_t value);

}  // namespace mottlex

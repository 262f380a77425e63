// Writes bitmap files from pixel values: the sample image of the build, and
// the fixtures of the tests, benchmarks and fuzz corpus.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mottlex {

// What to write: the pixels and every header field a test may want to vary.
struct TBitmapRecipe {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Samples in store order: pixels[r * width + c] is the sample that should
  // land in store row r (row 0 = bottom line of the picture), column c.
  std::vector<std::uint8_t> pixels;
  bool topDown = false;             // write the top line first, negative height
  // 8 writes the samples as indices, 24 and 32 as gray pixels (blue, green,
  // red equal); other depths get zero pixel bytes.
  std::uint16_t bitsPerPixel = 8;
  // 1 with 8 bits: the rows run-length encoded (or `rleData`); 3: the masks
  // below written at file offset 54 and 32-bit pixels placed by them.
  std::uint32_t compression = 0;
  // 24- and 32-bit: indices into `pixels` written as colour (red off the gray level).
  std::vector<std::size_t> colourPixels;
  std::uint32_t redMask = 0x00FF0000u;
  std::uint32_t greenMask = 0x0000FF00u;
  std::uint32_t blueMask = 0x000000FFu;
  // Bit fields with an information header of 56 bytes or more: the alpha
  // mask after the colour masks; every pixel's alpha bits are set (opaque)
  // but those of `translucentPixels` (indices into `pixels`), which hold
  // half of them.
  std::uint32_t alphaMask = 0;
  std::vector<std::size_t> translucentPixels;
  // RLE8: each row is encoded with its alignment to a multiple of 4 pixels
  // as 0 pixels, so that runs pass the row's end (as ImageMagick writes).
  bool rleAlignedRows = false;
  // RLE8 data written as it stands in place of the encoded pixels, for
  // streams a test makes by hand.
  std::optional<std::vector<std::uint8_t>> rleData;
  std::uint32_t infoHeaderSize = 40;  // 12 writes the old core header
  // The resolution the header states (not the core header, which has none).
  std::int32_t pixelsPerMetreX = 2835;  // 72 dpi
  std::int32_t pixelsPerMetreY = 2835;
  std::uint32_t paletteEntries = 256;
  // Red, green, blue of the first palette entries; the others (all of them
  // when empty) are the gray of their index.
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::uint8_t alignmentFill = 0xEE;  // value of the row alignment bytes
};

// A gray-scale recipe of the given size whose sample at (r, c) is value(r, c).
TBitmapRecipe GrayBitmap(std::int32_t width, std::int32_t height,
                         const std::function<std::uint8_t(std::int32_t, std::int32_t)>& value);

// Deterministic noise: a pseudo-random gray level per pixel.
TBitmapRecipe NoisyBitmap(std::int32_t width, std::int32_t height, std::uint32_t seed = 1);

std::vector<std::uint8_t> EncodeBitmap(const TBitmapRecipe& recipe);

// RLE8 data of 8-bit rows in file order (`width` indices each): encoded runs
// of 3 or more equal indices, absolute runs of other stretches of 3 or more,
// single encoded pixels otherwise; an end of line after each row but the
// last, an end of bitmap after it.
std::vector<std::uint8_t> EncodeRle8(const std::vector<std::vector<std::uint8_t>>& rows);

// Writes bytes to a file; false on any failure.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mottlex

// Writes bitmap files from pixel values: the sample image of the build, and
// the fixtures of the tests, benchmarks and fuzz corpus.
#pragma once

#include <cstdint>
#include <functional>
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
  std::uint16_t bitsPerPixel = 8;   // other depths get zero pixel bytes
  std::uint32_t compression = 0;
  std::uint32_t infoHeaderSize = 40;  // 12 writes the old core header
  std::uint32_t paletteEntries = 256;
  std::uint8_t alignmentFill = 0xEE;  // value of the row alignment bytes
};

// A gray-scale recipe of the given size whose sample at (r, c) is value(r, c).
TBitmapRecipe GrayBitmap(std::int32_t width, std::int32_t height,
                         const std::function<std::uint8_t(std::int32_t, std::int32_t)>& value);

// Deterministic noise: a pseudo-random gray level per pixel.
TBitmapRecipe NoisyBitmap(std::int32_t width, std::int32_t height, std::uint32_t seed = 1);

std::vector<std::uint8_t> EncodeBitmap(const TBitmapRecipe& recipe);

// Writes bytes to a file; false on any failure.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mottlex

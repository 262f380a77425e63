// Gray pictures written as files of every format the tool reads, for tests
// that measure the same picture in different forms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "RepeatReference.h"

namespace mottlex::testing {

enum class TPictureFormat {
  Bitmap,        // 8-bit, uncompressed: the store holds it (up to 2000 x 2000)
  GrayBitmap24,  // 24-bit gray: streamed, bottom line first
  Png,           // gray, 8 or 16 bits
  Tiff,          // gray, 8 or 16 bits, uncompressed
  Pgm,           // binary, maxval 255 or 65535
};

// Writes `picture` as `name` in `folder` and returns its path. 16-bit
// samples need Png, Tiff or Pgm with `bits` 16.
std::string WritePicture(const std::filesystem::path& folder, const std::string& name, const TPicture& picture,
                         TPictureFormat format, int bits = 8);

// Pseudo-random samples 0..maxValue.
TPicture NoisePicture(std::int32_t width, std::int32_t height, std::uint32_t maxValue, std::uint32_t seed);

}  // namespace mottlex::testing

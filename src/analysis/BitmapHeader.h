// Validation of a bitmap's file and information headers, apart from any file
// access so that every rule can be tested on a few bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AnalysisTypes.h"

namespace mottlex {

// Header bytes the loader reads before deciding: the 14-byte file header and
// the first 40 bytes of the information header.
inline constexpr std::size_t kHeaderBytesRead = 54;

struct TBitmapLayout {
  // Loaded when the headers describe an image the loader can read; otherwise
  // the reason it cannot.
  TLoadOutcome outcome = TLoadOutcome::NotBitmap;
  // True once width and height have been read and passed their sign checks;
  // the run shows the size only then.
  bool sizeRead = false;
  std::int32_t width = 0;
  std::int32_t height = 0;  // always the number of rows, top-down or not
  bool topDown = false;     // first row in the file is the top line
  std::uint64_t pixelOffset = 0;
  std::uint64_t rowStride = 0;  // width rounded up to a multiple of 4
};

// Checks, in this order: signature, headers all there, header size and pixel
// offset, width, height, bit depth, compression, pixel rows all there. The
// first failing check decides. `bytes` holds the first `available` bytes of
// the file (at most kHeaderBytesRead are looked at), `fileSize` its length.
TBitmapLayout ReadBitmapLayout(const std::uint8_t* bytes, std::size_t available,
                               std::uint64_t fileSize);

// Bytes from the start of the file up to the last pixel of the last row: the
// alignment bytes after that last pixel may be missing.
std::uint64_t RequiredFileSize(const TBitmapLayout& layout);

}  // namespace mottlex

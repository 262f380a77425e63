// A second, deliberately plain reading of the loader's rules, written apart
// from the loader: the fuzz targets hold the loader to it on every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AnalysisTypes.h"

namespace mottlex::fuzz {

struct TReferenceLayout {
  TLoadOutcome outcome = TLoadOutcome::NotBitmap;
  bool sizeKnown = false;  // width and height passed their sign checks
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool topDown = false;
  std::uint64_t pixelOffset = 0;
  std::uint64_t rowStride = 0;
};

// What the loader must decide for a file whose first `available` bytes are
// `bytes` and whose length is `fileSize`. Checks in this order, the first
// failure deciding: signature "BM"; the headers the loader reads are there;
// information header size (12, or 40 and more) and a pixel offset past the
// headers; width (signed, not negative, at most 2000); height (its absolute
// value, at most 2000; -2^31 refused); 8 bits per pixel; no compression; the
// file reaches the last pixel of the last row.
TReferenceLayout ReferenceLayoutOf(const std::uint8_t* bytes, std::size_t available, std::uint64_t fileSize);

// Aborts with `what` on stderr when `condition` is false, so that libFuzzer
// keeps the input that broke a rule.
void Require(bool condition, const char* what);

}  // namespace mottlex::fuzz

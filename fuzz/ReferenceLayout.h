// A second, deliberately plain reading of the loader's rules, written apart
// from the loader: the fuzz targets hold the loader to it on every input.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <vector>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex::fuzz {

struct TReferenceLayout {
  TLoadOutcome outcome = TLoadOutcome::NotBitmap;
  bool sizeKnown = false;  // width and height passed their sign checks
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool topDown = false;
  std::uint64_t pixelOffset = 0;
  std::uint64_t rowStride = 0;
  int bitsPerPixel = 0;
  bool runLength = false;  // RLE8
  bool bitfields = false;  // 32 bits, channels by the masks
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  std::uint32_t alphaMask = 0;         // headers of 56 bytes and more; 0: opaque
  // 8-bit layouts: the palette entries there are (red, green, blue each),
  // whether each shows the gray of its own index, and whether the file
  // (as far as `available` reaches) held them all.
  std::vector<std::array<std::uint8_t, 3>> palette;
  bool identityPalette = true;
  // The layout is one the image store can hold; it holds it with the
  // identity palette.
  bool fitsStore = false;
  // Loaded but not held by the image store: read row by row.
  bool streamed = false;
};

// What the loader must decide for a file whose first `available` bytes are
// `bytes` and whose length is `fileSize`. Checks in this order, the first
// failure deciding: signature "BM"; the headers the loader reads are there;
// information header size (12, or 40 and more) and a pixel offset past the
// headers; width (signed, not negative, at most 65535); height (its absolute
// value, at most 65535; -2^31 refused); width x height at most 2^31-1; the
// bit depth (8, 24, 32; the core header 8 or 24); the compression (8 bits:
// none or RLE8, not top-down; 24: none; 32: none or bit fields, whose masks
// at byte 54 must each be 8 one-bits in a row); the file reaches the last
// pixel of the last row (RLE8: the pixel offset). 8-bit uncompressed images
// of at most 2000 x 2000 with the identity palette go to the store, the
// others are streamed. An 8-bit palette holds the colours-used count of
// entries (256 when 0 or above 256; always 256 in the core header, whose
// entries have 3 bytes), of which those before the pixel data.
TReferenceLayout ReferenceLayoutOf(const std::uint8_t* bytes, std::size_t available, std::uint64_t fileSize);

// Aborts with `what` on stderr when `condition` is false, so that libFuzzer
// keeps the input that broke a rule.
void Require(bool condition, const char* what);

}  // namespace mottlex::fuzz

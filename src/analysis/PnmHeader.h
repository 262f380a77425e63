// The header of a PNM file: which of the six forms, the size and maxval.
#pragma once

#include <cstdint>

#include "AnalysisTypes.h"
#include "ImageRows.h"
#include "PnmScanner.h"

namespace mottlex {

enum class TPnmSamples {
  Bits,    // P1, P4: one bit a pixel, 1 = black, as stored
  Gray,    // P2, P5
  Colour,  // P3, P6: three samples a pixel, accepted when all pixels are gray
};

struct TPnmHeader {
  TLoadOutcome outcome = TLoadOutcome::CorruptImage;
  bool sizeRead = false;
  TPnmSamples samples = TPnmSamples::Gray;
  bool plain = false;  // decimal text samples (P1, P2, P3) rather than binary
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t maxval = 1;  // 1 for the bit forms, which state none
};

// Reads the header from the start of the file. On Loaded the scanner has
// consumed the header and the one whitespace byte that ends it (or the
// comment in its place), and the size has passed CheckStreamedSize.
TPnmHeader ReadPnmHeader(TPnmScanner& scanner);

// Bytes a binary row takes: packed bits padded to a byte, or one or two
// bytes a sample.
std::uint64_t PnmRowBytes(const TPnmHeader& header);

// The fewest bytes that can hold the header's samples: a file shorter than
// that is refused before any row is read.
std::uint64_t LeastPnmDataBytes(const TPnmHeader& header);

// What the row readers report of the image.
TImageInfo PnmImageInfo(const TPnmHeader& header);

}  // namespace mottlex

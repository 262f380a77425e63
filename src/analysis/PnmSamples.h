// Binary PNM sample rows (P4, P5, P6) turned into 16-bit samples: the hot
// loops of the reader, written so that the compiler vectorises them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AnalysisTypes.h"

namespace mottlex {

// One- or two-byte (big-endian) gray samples; returns the highest sample.
std::uint16_t ConvertGrayRow(const std::uint8_t* bytes, std::size_t count, int bytesPerSample,
                             std::uint16_t* samples);

// Red, green and blue samples: stores red and tells whether every pixel has
// red = green = blue, and the highest red.
struct TColourRowCheck {
  bool gray;
  std::uint16_t highest;
};
TColourRowCheck ConvertColourRow(const std::uint8_t* bytes, std::size_t pixels, int bytesPerSample,
                                 std::uint16_t* samples);

// What refuses a colour row, told by its first pixel at fault: a colour pixel
// (NotGray) or a sample above `maxval`; Loaded when there is none.
TLoadOutcome FirstColourFault(const std::uint8_t* bytes, std::size_t pixels, int bytesPerSample,
                              std::uint32_t maxval);

// Packed bits, most significant first, into samples 0 and 1.
void UnpackBitRow(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples);

}  // namespace mottlex

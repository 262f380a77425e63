// Writes PNM files (P1 .. P6) from gray samples: fixtures of the tests and
// seeds of the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mottlex {

struct TPnmRecipe {
  int form = 5;  // the digit after 'P': 1-3 plain, 4-6 binary; bits, gray, colour
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t maxval = 255;  // not written for the bit forms (1 and 4)
  // Gray samples, top row first: samples[r * width + c]. The colour forms
  // write each one as red, green and blue.
  std::vector<std::uint16_t> samples;
  std::string lineEnd = "\n";  // ends the header lines and each plain row
};

// Deterministic noise, samples 0 .. maxval (0 .. 1 for the bit forms).
TPnmRecipe NoisyPnm(int form, std::int32_t width, std::int32_t height, std::uint32_t maxval, std::uint32_t seed = 1);

// The file's bytes. Binary rows of bits are padded with set bits, so that a
// reader that takes the padding for pixels shows.
std::vector<std::uint8_t> EncodePnm(const TPnmRecipe& recipe);

}  // namespace mottlex

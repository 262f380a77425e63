// Writes the sample image the first run measures: a gentle gradient with
// fine-grained noise, 8-bit gray, 320 x 240.
#include <cmath>
#include <iostream>

#include "BitmapWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-bitmap OUTPUT.bmp\n";
    return 2;
  }
  std::uint32_t state = 12345;
  const auto spec = mottlex::GrayBitmap(320, 240, [&state](std::int32_t r, std::int32_t c) {
    state = state * 1664525u + 1013904223u;
    const int noise = static_cast<int>(state >> 27) - 16;  // -16 .. 15
    const int level = 96 + (r + c) / 8 + noise;
    return static_cast<std::uint8_t>(level);
  });
  if (!mottlex::WriteBytes(argv[1], mottlex::EncodeBitmap(spec))) {
    std::cerr << "make-sample-bitmap: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}

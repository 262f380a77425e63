// Writes the sample image the first run measures: 320 x 240 8-bit gray, a
// mid gray with coarse blotches (6-pixel cells) and fine pixel noise, so
// that the lag ratios climb from lag 1 towards 1 as the lag passes the
// blotch size.
#include <iostream>

#include "BitmapWriter.h"

namespace {

std::uint32_t Hash(std::uint32_t value) {
  value ^= value >> 16;
  value *= 0x7feb352du;
  value ^= value >> 15;
  value *= 0x846ca68bu;
  value ^= value >> 16;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-bitmap OUTPUT.bmp\n";
    return 2;
  }
  constexpr std::int32_t kCell = 6;
  const auto recipe = mottlex::GrayBitmap(320, 240, [](std::int32_t r, std::int32_t c) {
    const auto cell = static_cast<std::uint32_t>((r / kCell) * 1000 + c / kCell);
    const int blotch = static_cast<int>(Hash(cell) % 49) - 24;                                 // -24 .. 24
    const int grain = static_cast<int>(Hash(static_cast<std::uint32_t>(r * 4096 + c) + 7) % 17) - 8;  // -8 .. 8
    return static_cast<std::uint8_t>(128 + blotch + grain);
  });
  if (!mottlex::WriteBytes(argv[1], mottlex::EncodeBitmap(recipe))) {
    std::cerr << "make-sample-bitmap: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}

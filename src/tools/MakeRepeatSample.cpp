// Writes the sample pair of repeat scans: one print scanned twice, 320 x 240
// 16-bit gray PNGs. The print is a mid gray with mottle (blotches of cells
// 10 pixels wide and 6 high) and fine grain of its own, the same in both scans; each scan adds
// the scanner's noise, different every time: independent noise in every
// pixel plus noise shared by neighbours along the sensor's line (the
// horizontal direction), and the second scan's lamp a little brighter. Both
// state 600 dpi.
#include <iostream>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "BitmapWriter.h"

namespace {

constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 240;

std::uint32_t Hash(std::uint32_t value) {
  value ^= value >> 16;
  value *= 0x7feb352du;
  value ^= value >> 15;
  value *= 0x846ca68bu;
  value ^= value >> 16;
  return value;
}

// -spread .. spread from `key`.
int Uniform(std::uint32_t key, int spread) {
  return static_cast<int>(Hash(key) % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
}

int Print(std::int32_t r, std::int32_t c) {
  const auto cell = static_cast<std::uint32_t>((r / 6) * 1000 + c / 10);
  return 30000 + Uniform(cell, 1600) + Uniform(static_cast<std::uint32_t>(r * 4096 + c) + 11, 500);
}

// The scanner's noise of scan `scan` at (r, c): its own part, and a part
// that three neighbours along the line share.
int Scanner(int scan, std::int32_t r, std::int32_t c) {
  const auto key = [&](std::int32_t column) {
    return static_cast<std::uint32_t>(scan * 0x01000000 + r * 4096 + column);
  };
  const int own = Uniform(key(c) * 3 + 1, 350);
  int shared = 0;
  for (std::int32_t k = c - 1; k <= c + 1; ++k) shared += Uniform(key(k) * 3 + 2, 450);
  return own + shared / 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make-repeat-sample FIRST.png SECOND.png\n";
    return 2;
  }
  for (int scan = 0; scan < 2; ++scan) {
    const int lamp = scan == 0 ? 0 : 40;
    mottlex::TPngRecipe recipe =
        mottlex::GrayPng(kWidth, kHeight, mottlex::TPngColour::Gray, 16, [&](std::int32_t r, std::int32_t c) {
          return static_cast<std::uint16_t>(Print(r, c) + Scanner(scan, r, c) + lamp);
        });
    recipe.pixelsPerUnit = {{23622, 23622}};  // 600 dpi
    const std::string path = argv[1 + scan];
    if (!mottlex::WriteBytes(path, mottlex::EncodePng(recipe))) {
      std::cerr << "make-repeat-sample: cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}

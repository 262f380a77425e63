// Writes a scan-like print with banding, the sample of the spectrum: 1800 x
// 1200 8-bit gray at 600 dpi (3 x 2 inches), a mid gray with mottle (noise
// blurred over about 4 pixels), grain (pixel noise), a band every 2.1 mm down
// the page (49.6 rows, a drum's turn: a wave with its second harmonic) and a
// faint screen of 4 columns across it.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <random>
#include <vector>

#include "PngWriter.h"

namespace {

constexpr std::int32_t kWidth = 1800;
constexpr std::int32_t kHeight = 1200;
constexpr double kDotsPerInch = 600;
constexpr double kBandMillimetres = 2.1;

// White noise blurred by a Gaussian of width `sigma`, wrapping at the edges.
std::vector<double> Mottle(std::mt19937& random, double sigma) {
  std::normal_distribution<double> normal;
  std::vector<double> field(std::size_t{kWidth} * kHeight);
  for (double& v : field) v = normal(random);
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel;
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) sum += kernel.emplace_back(std::exp(-k * k / (2 * sigma * sigma)));
  for (double& k : kernel) k /= sum / std::sqrt(sigma * 3.5449);  // about unit spread after both passes
  std::vector<double> pass(field.size());
  for (std::int32_t r = 0; r < kHeight; ++r) {
    for (std::int32_t c = 0; c < kWidth; ++c) {
      double v = 0;
      for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * field[r * kWidth + (c + k + kWidth) % kWidth];
      pass[r * kWidth + c] = v;
    }
  }
  for (std::int32_t r = 0; r < kHeight; ++r) {
    for (std::int32_t c = 0; c < kWidth; ++c) {
      double v = 0;
      for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * pass[((r + k + kHeight) % kHeight) * kWidth + c];
      field[r * kWidth + c] = v;
    }
  }
  return field;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-banded-scan OUTPUT.png\n";
    return 2;
  }
  std::mt19937 random(2024);
  const std::vector<double> mottle = Mottle(random, 4);
  std::normal_distribution<double> grain(0, 3);
  const double bandRows = kBandMillimetres / 25.4 * kDotsPerInch;  // 49.6
  const double pi = std::numbers::pi;
  std::vector<std::uint16_t> samples(mottle.size());
  for (std::int32_t r = 0; r < kHeight; ++r) {
    const double turn = 2 * pi * r / bandRows;
    const double band = 4 * std::cos(turn) + 1.5 * std::cos(2 * turn + 0.5);
    for (std::int32_t c = 0; c < kWidth; ++c) {
      const double screen = 1.5 * std::cos(2 * pi * c / 4);
      const double value = 150 + 3 * mottle[r * kWidth + c] + grain(random) + band + screen;
      samples[r * kWidth + c] = static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 255L));
    }
  }
  mottlex::TPngRecipe recipe = mottlex::GrayPng(kWidth, kHeight, mottlex::TPngColour::Gray, 8,
                                                [&](std::int32_t r, std::int32_t c) { return samples[r * kWidth + c]; });
  const auto perMetre = static_cast<std::uint32_t>(std::lround(kDotsPerInch / 0.0254));
  recipe.pixelsPerUnit = std::array<std::uint32_t, 2>{perMetre, perMetre};
  const std::vector<std::uint8_t> bytes = mottlex::EncodePng(recipe);
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || std::fclose(file) != 0 || !written || bytes.empty()) {
    std::cerr << "make-banded-scan: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}

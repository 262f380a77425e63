// Writes a scan-like print with banding, the sample of the spectrum: 1800 x
// 1200 8-bit gray at 600 dpi (3 x 2 inches), a mid gray with mottle (noise
// blurred over about 4 pixels), grain (pixel noise), a band every 2.1 mm down
// the page (49.6 rows, a drum's turn: a wave with its second harmonic) and a
// faint screen of 4 columns across it. With --mottled, the print of the
// spectrum's other sample instead: 1000 x 1000 at 600 dpi, coarse mottle
// (blurred over 12 pixels) and grain, nothing periodic.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace {

constexpr double kDotsPerInch = 600;
constexpr double kBandMillimetres = 2.1;

struct TPrint {
  std::int32_t width;
  std::int32_t height;
  std::vector<std::uint16_t> samples;
};

// White noise blurred by a Gaussian of width `sigma`, wrapping at the edges.
std::vector<double> Mottle(std::mt19937& random, std::int32_t width, std::int32_t height, double sigma) {
  std::normal_distribution<double> normal;
  std::vector<double> field(std::size_t(width) * height);
  for (double& v : field) v = normal(random);
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel;
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) sum += kernel.emplace_back(std::exp(-k * k / (2 * sigma * sigma)));
  for (double& k : kernel) k /= sum / std::sqrt(sigma * 3.5449);  // about unit spread after both passes
  std::vector<double> pass(field.size());
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      double v = 0;
      for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * field[r * width + (c + k + width) % width];
      pass[r * width + c] = v;
    }
  }
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      double v = 0;
      for (int k = -radius; k <= radius; ++k) v += kernel[k + radius] * pass[((r + k + height) % height) * width + c];
      field[r * width + c] = v;
    }
  }
  return field;
}

std::uint16_t Sample(double value) { return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 255L)); }

TPrint BandedPrint() {
  TPrint print{1800, 1200, {}};
  std::mt19937 random(2024);
  const std::vector<double> mottle = Mottle(random, print.width, print.height, 4);
  std::normal_distribution<double> grain(0, 3);
  const double bandRows = kBandMillimetres / 25.4 * kDotsPerInch;  // 49.6
  const double pi = std::numbers::pi;
  print.samples.resize(mottle.size());
  for (std::int32_t r = 0; r < print.height; ++r) {
    const double turn = 2 * pi * r / bandRows;
    const double band = 4 * std::cos(turn) + 1.5 * std::cos(2 * turn + 0.5);
    for (std::int32_t c = 0; c < print.width; ++c) {
      const double screen = 1.5 * std::cos(2 * pi * c / 4);
      const std::size_t i = std::size_t(r) * print.width + c;
      print.samples[i] = Sample(150 + 3 * mottle[i] + grain(random) + band + screen);
    }
  }
  return print;
}

TPrint MottledPrint() {
  TPrint print{1000, 1000, {}};
  std::mt19937 random(2025);
  const std::vector<double> mottle = Mottle(random, print.width, print.height, 12);
  std::normal_distribution<double> grain(0, 2);
  print.samples.resize(mottle.size());
  for (std::size_t i = 0; i < mottle.size(); ++i) print.samples[i] = Sample(140 + 6 * mottle[i] + grain(random));
  return print;
}

}  // namespace

int main(int argc, char** argv) {
  const bool mottled = argc == 3 && std::string(argv[1]) == "--mottled";
  if (argc != 2 && !mottled) {
    std::cerr << "usage: make-banded-scan [--mottled] OUTPUT.png\n";
    return 2;
  }
  const char* output = argv[argc - 1];
  const TPrint print = mottled ? MottledPrint() : BandedPrint();
  mottlex::TPngRecipe recipe =
      mottlex::GrayPng(print.width, print.height, mottlex::TPngColour::Gray, 8,
                       [&](std::int32_t r, std::int32_t c) { return print.samples[std::size_t(r) * print.width + c]; });
  const auto perMetre = static_cast<std::uint32_t>(std::lround(kDotsPerInch / 0.0254));
  recipe.pixelsPerUnit = std::array<std::uint32_t, 2>{perMetre, perMetre};
  const std::vector<std::uint8_t> bytes = mottlex::EncodePng(recipe);
  std::FILE* file = std::fopen(output, "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || std::fclose(file) != 0 || !written || bytes.empty()) {
    std::cerr << "make-banded-scan: cannot write " << output << '\n';
    return 1;
  }
  return 0;
}

/*
 * Generates square 16-bit noise images in memory and encodes them as TIFF bytes, leaving any
 * writing to disk to the caller.
 */
#include "ScanFiles.h"

#include <algorithm>
#include <random>

#include "TiffWriter.h"

namespace mottlex::bench {

std::vector<std::uint16_t> ScanNoise(std::uint32_t side, double spread) {
  std::mt19937 random(5);
  std::normal_distribution<double> level(30000, spread);
  // Widening before the multiplication keeps a side above 65535 from wrapping in 32 bits.
  std::vector<std::uint16_t> samples(std::size_t{side} * side);
  // Clamping comes before the cast because converting an out-of-range double to an integer is
  // undefined.
  for (std::uint16_t& sample : samples) sample = static_cast<std::uint16_t>(std::clamp(level(random), 0.0, 65535.0));
  return samples;
}

std::vector<std::uint8_t> ScanTiff(const std::vector<std::uint16_t>& samples, std::uint32_t side,
                                   std::uint16_t compression) {
  TTiffRecipe recipe;
  recipe.width = recipe.height = side;
  recipe.bitsPerSample = 16;
  recipe.compression = compression;
  recipe.rowsPerStrip = 16;
  recipe.samples.assign(samples.begin(), samples.end());
  return EncodeTiff(recipe);
}

}  // namespace mottlex::bench

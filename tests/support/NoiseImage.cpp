/*
 * Fills an image with seeded random levels, so equal arguments repeat it.
 */
#include "NoiseImage.h"

#include <random>

namespace mottlex::testing {

TNoiseImage UniformNoise(std::int32_t width, std::int32_t height, std::uint32_t maxValue, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> level(0, maxValue);
  TNoiseImage image{width, height, maxValue, std::vector<std::uint16_t>(std::size_t(width) * height)};
  // A maxValue above 65535 would wrap in this cast: 65536 becomes 0.
  for (auto& s : image.samples) s = static_cast<std::uint16_t>(level(random));
  return image;
}

}  // namespace mottlex::testing

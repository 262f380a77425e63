// A plain image of random levels, for tests that feed the sums engine rows
// of their own and check its sums against the samples.
#pragma once

#include <cstdint>
#include <vector>

namespace mottlex::testing {

struct TNoiseImage {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t maxValue;
  std::vector<std::uint16_t> samples;  // row-major, row 0 first
  const std::uint16_t* Row(std::int32_t r) const { return samples.data() + std::size_t(r) * width; }
  std::uint16_t At(std::int64_t r, std::int64_t c) const { return samples[r * width + c]; }
};

// Levels drawn uniformly from 0..maxValue with `seed`, row after row.
TNoiseImage UniformNoise(std::int32_t width, std::int32_t height, std::uint32_t maxValue, std::uint32_t seed);

}  // namespace mottlex::testing

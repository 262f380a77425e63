// The exact integer sums behind the 21 statistics, gathered in one pass.
#pragma once

#include <array>
#include <cstdint>

#include "AnalysisTypes.h"

namespace mottlex {

inline constexpr int kMaxLag = 10;

// Count, sum and sum of squares of the values of one window: samples for the
// overall statistic, differences x(r,c) - x(r+j,c) or x(r,c) - x(r,c+j) for a
// lag. Exact: with 8-bit samples every sum stays far below 2^63.
struct TWindowSums {
  std::int64_t count = 0;
  std::int64_t sum = 0;
  std::int64_t sumOfSquares = 0;
};

struct TNoiseSums {
  TWindowSums overall;
  std::array<TWindowSums, kMaxLag + 1> vertical;    // index = lag, 0 unused
  std::array<TWindowSums, kMaxLag + 1> horizontal;  // index = lag, 0 unused
};

// Reads rows 0..height-1, columns 0..width-1 of `grid` once. A window that
// lies outside a small image gets count 0.
TNoiseSums GatherNoiseSums(const TSampleGrid& grid, std::int32_t width, std::int32_t height);

}  // namespace mottlex

#include "ExactStatistics.h"

#include <cmath>
#include <cstdio>

namespace mottlex::testing {

namespace {

template <class Sample>
TWindowSums PlainSums(const std::vector<Sample>& samples, std::int32_t width, std::int32_t height, int rowLag,
                      int columnLag) {
  auto at = [&](std::int64_t r, std::int64_t c) { return std::int64_t{samples[r * width + c]}; };
  TWindowSums window;
  for (std::int64_t r = 0; r + rowLag < height; ++r) {
    for (std::int64_t c = 0; c + columnLag < width; ++c) {
      const std::int64_t v = (rowLag == 0 && columnLag == 0) ? at(r, c) : at(r, c) - at(r + rowLag, c + columnLag);
      ++window.count;
      window.sum += v;
      window.sumOfSquares += TExactSum{v} * v;
    }
  }
  return window;
}

}  // namespace

TWindowSums PlainWindowSums(const std::vector<std::uint16_t>& samples, std::int32_t width, std::int32_t height,
                            int rowLag, int columnLag) {
  return PlainSums(samples, width, height, rowLag, columnLag);
}

TWindowSums PlainWindowSums(const std::vector<std::uint32_t>& samples, std::int32_t width, std::int32_t height,
                            int rowLag, int columnLag) {
  return PlainSums(samples, width, height, rowLag, columnLag);
}

// The five-decimal rounding of sqrt(a / d) is the integer k with
// (2k - 1)^2 d <= 4e10 a < (2k + 1)^2 d, found by bisection (the bound grows
// only as far as needed, so that no product passes 128 bits).
std::string CorrectlyRoundedRoot(TExactSum a, TExactSum d) {
  const TExactSum target = a * 4 * 10000000000;
  TExactSum low = 0, high = 1;
  while ((2 * high - 1) * (2 * high - 1) * d <= target) high *= 2;
  while (low < high) {
    const TExactSum k = (low + high + 1) / 2;
    if ((2 * k - 1) * (2 * k - 1) * d <= target) low = k; else high = k - 1;
  }
  const auto k = static_cast<long long>(low);
  char text[64];
  std::snprintf(text, sizeof text, "%lld.%05lld", k / 100000, k % 100000);
  return text;
}

bool IsFiveDecimalTie(TExactSum a, TExactSum d) {
  const TExactSum target = a * 4 * 10000000000;
  if (target % d != 0) return false;
  const TExactSum square = target / d;
  TExactSum root = static_cast<TExactSum>(std::sqrt(static_cast<long double>(square)));
  while (root * root > square) --root;
  while ((root + 1) * (root + 1) <= square) ++root;
  return root * root == square && root % 2 == 1;
}

// The deviation is sqrt(a / d) with a = scale^2 (n S2 - S1^2) and
// d = n (n - 1) (times 2 for a lag).
std::string CorrectlyRoundedDeviation(const TWindowSums& window, bool lag, std::int64_t scale) {
  const TExactSum n = window.count;
  const TExactSum a = (n * window.sumOfSquares - window.sum * window.sum) * scale * scale;
  return CorrectlyRoundedRoot(a, n * (n - 1) * (lag ? 2 : 1));
}

}  // namespace mottlex::testing

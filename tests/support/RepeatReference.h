// Exact references for repeat scans, straight from the definitions, pixel by
// pixel in exact rationals: the mean image, the residuals, each variance with
// its mean removed and divisor n - 1, each lag window's differences. No sums
// engine, no window sums.
#pragma once

#include <cstdint>
#include <vector>

#include "stats/ExactDecimal.h"

namespace mottlex::testing {

// A gray picture, top row first: samples[r * width + c].
struct TPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint16_t> samples;
};

// The width x height rectangle of `picture` whose top-left corner is (x, y).
TPicture Cropped(const TPicture& picture, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

struct TReferenceSplit {
  TExactRational temporal;  // sigma t^2
  TExactRational fixed;     // sigma f^2
  // Index = lag 1..lags (0 unused): SDt,j^2 and SDf,j^2.
  std::vector<TExactRational> temporalVertical, fixedVertical;
  std::vector<TExactRational> temporalHorizontal, fixedHorizontal;
};

// The N-scan definitions: M = sum Ak / N, Rk = Ak - M,
// sigma t^2 = sum var(Rk) / (N - 1), SDt,j^2 = sum gamma Rk(j) / (N - 1),
// sigma f^2 = var(M) - sigma t^2 / N, SDf,j^2 = gamma M(j) - SDt,j^2 / N.
TReferenceSplit ReferenceSplit(const std::vector<TPicture>& scans, int lags);

// The pair definitions: D = A - B, S = A + B, sigma t^2 = var(D) / 2,
// sigma f^2 = (var(S) - var(D)) / 4, and the same of gamma for each lag.
TReferenceSplit ReferencePairSplit(const TPicture& a, const TPicture& b, int lags);

// The mean of a picture's samples.
TExactRational ReferenceMean(const TPicture& picture);

}  // namespace mottlex::testing

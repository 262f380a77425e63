// Exact references for the statistics: window sums summed the plain way, and
// deviations rounded to five decimals from exact integers, independent of
// the tool's engine and formulas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/NoiseSums.h"

namespace mottlex::testing {

// The sums of one window of a row-major width x height image, one value at
// a time: the samples (both lags 0) or the differences rowLag rows or
// columnLag columns apart.
TWindowSums PlainWindowSums(const std::vector<std::uint16_t>& samples, std::int32_t width, std::int32_t height,
                            int rowLag, int columnLag);
// The same for the wider samples of a sum image.
TWindowSums PlainWindowSums(const std::vector<std::uint32_t>& samples, std::int32_t width, std::int32_t height,
                            int rowLag, int columnLag);

// sqrt(a / d) (a >= 0, d > 0), correctly rounded to five decimals, as
// "%.5f" writes it; the products stay within 128 bits for the small fixtures
// of the tests.
std::string CorrectlyRoundedRoot(TExactSum a, TExactSum d);

// Whether sqrt(a / d) lies exactly halfway between two five-decimal numbers.
bool IsFiveDecimalTie(TExactSum a, TExactSum d);

// scale x the window's sample standard deviation (divided by sqrt(2) when
// `lag`), correctly rounded to five decimals, as "%.5f" writes it.
std::string CorrectlyRoundedDeviation(const TWindowSums& window, bool lag, std::int64_t scale = 1);

}  // namespace mottlex::testing

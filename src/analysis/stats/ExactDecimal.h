// Statistics printed straight from exact integer sums, every digit correctly
// rounded from the exact value: for figures outside the result file (tiles,
// repeat scans), whose definitions combine several windows' sums. The result
// file keeps its own rounding points (StatisticFormulas.h). Also the one way
// from an exact value to a double: the nearest one.
#pragma once

#include <gmpxx.h>

#include <string>

#include "stats/NoiseSums.h"

namespace mottlex {

// An exact rational number (GMP's), for sums of any size.
using TExactRational = mpq_class;

TExactRational ExactRationalOf(TExactSum value);

// n * S2 - S1^2: n times the sum of squared deviations from the mean, exact.
TExactRational ScaledSquaredDeviations(const TWindowSums& window);

// The square of the overall SD of the window's values (divisor n - 1), and
// the square of a lag deviation (the same, halved). Windows of fewer than
// two values have none: the caller checks count >= 2.
TExactRational VarianceOf(const TWindowSums& window);
TExactRational LagVarianceOf(const TWindowSums& window);

// The square root of `square` (>= 0) with `decimals` decimals, correctly
// rounded, ties to even: "12.34568".
std::string RootDecimal(const TExactRational& square, int decimals);

// `value` with `decimals` decimals, correctly rounded, ties to even.
std::string ExactDecimal(const TExactRational& value, int decimals);

// The double nearest to `value`, ties to even (GMP's own conversion
// truncates); beyond the largest double, infinity.
double NearestDouble(const TExactRational& value);

// The double nearest to the square root of `square` (>= 0), ties to even.
double NearestRootDouble(const TExactRational& square);

}  // namespace mottlex

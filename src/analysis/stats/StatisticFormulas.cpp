#include "stats/StatisticFormulas.h"

#include <cmath>

#include "Exceptions.h"
#include "FloatText.h"
#include "RunMessages.h"

namespace mottlex {
namespace {

using Extended = long double;
static_assert(sizeof(Extended) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the statistics need the 80-bit extended format (64-bit significand)");

// 0/0 in the formulas: S1^2/n for an empty window, C/(n-1) for one value.
void RequireTwoValues(const TWindowSums& window) {
  if (window.count < 2) throw EInvalidOp(RunText::kTooSmall);
}

// C = S2 - S1^2 / n, the sum of squared deviations from the mean, rounded to
// double. S1^2 < 2^60 is exact in extended.
double SquaredDeviations(const TWindowSums& window) {
  RequireTwoValues(window);
  const Extended s1 = static_cast<Extended>(window.sum);
  const Extended meanTerm = s1 * s1 / static_cast<Extended>(window.count);
  return static_cast<double>(static_cast<Extended>(window.sumOfSquares) - meanTerm);
}

Extended Degrees(const TWindowSums& window) { return static_cast<Extended>(window.count - 1); }

double RootToDouble(double value) { return static_cast<double>(std::sqrt(static_cast<Extended>(value))); }

// Past 8-bit samples and 2000 x 2000 pixels: N = n * S2 - S1^2 exactly in
// integers (below 2^95), then one rounding each for N, the division by
// n (n - 1) divisor and the root, all in extended. The result is within a
// few units of 2^-64 of the exact deviation, so the double it rounds to, and
// every printed digit, is the correctly rounded one but at a near-tie.
double ExactRouteDeviation(const TWindowSums& window, long double extraDivisor) {
  RequireTwoValues(window);
  const TExactSum n = window.count;
  const TExactSum scaled = n * window.sumOfSquares - window.sum * window.sum;
  const Extended divisor = static_cast<Extended>(window.count) * Degrees(window) * extraDivisor;
  return static_cast<double>(std::sqrt(static_cast<Extended>(scaled) / divisor));
}

}  // namespace

double OverallDeviation(const TWindowSums& window, TFormulaRoute route) {
  if (route == TFormulaRoute::ExactInteger) return ExactRouteDeviation(window, 1.0L);
  const double c = SquaredDeviations(window);
  const double variance = static_cast<double>(static_cast<Extended>(c) / Degrees(window));
  return RootToDouble(variance);
}

double LagDeviation(const TWindowSums& window, TFormulaRoute route) {
  if (route == TFormulaRoute::ExactInteger) return ExactRouteDeviation(window, 2.0L);
  const double c = SquaredDeviations(window);
  const double halfVariance = static_cast<double>(static_cast<Extended>(c) / Degrees(window) * 0.5L);
  return RootToDouble(halfVariance);
}

double LagRatio(double lagDeviation, double overallDeviation) {
  return static_cast<double>(static_cast<Extended>(lagDeviation) / overallDeviation);
}

std::string RatioDisplayText(double ratio) {
  const double scaled = static_cast<double>(static_cast<Extended>(ratio) * 10000.0L + 0.5L);
  const double tenThousandths = std::floor(scaled);
  const double rounded = static_cast<double>(static_cast<Extended>(tenThousandths) * 0.0001L);
  return FloatToStr(rounded);
}

}  // namespace mottlex

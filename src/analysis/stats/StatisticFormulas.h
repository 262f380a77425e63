// From exact window sums to the printed and displayed statistics, with the
// rounding points fixed: intermediates in the 80-bit extended format (64-bit
// significand, which long double is on x86), stored values as doubles.
#pragma once

#include <string>

#include "stats/NoiseSums.h"

namespace mottlex {

// The standard deviation at or below which an image counts as noise-free.
inline constexpr double kNoNoiseThreshold = 1e-8;

// Sample standard deviation of the window's values. Throws EInvalidOp when
// the window holds fewer than two values.
double OverallDeviation(const TWindowSums& window, TFormulaRoute route = TFormulaRoute::Extended);

// Sample standard deviation of the window's differences divided by sqrt(2).
// Throws EInvalidOp when the window holds fewer than two values.
double LagDeviation(const TWindowSums& window, TFormulaRoute route = TFormulaRoute::Extended);

// Lag deviation over overall deviation.
double LagRatio(double lagDeviation, double overallDeviation);

// The text a result field shows for a ratio: rounded to four decimals, then
// FloatToStr (15 significant digits, the user's decimal separator).
std::string RatioDisplayText(double ratio);

}  // namespace mottlex

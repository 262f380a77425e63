/*
 * Turns integer sums into doubles, staying in rational arithmetic until the final conversion so
 * that each figure is rounded only once. ExactFiguresOf derives the mean and the overall variance,
 * then hands that same variance to DirectionOf for the vertical and then the horizontal windows.
 * NaN marks a figure that cannot be formed.
 */
#include "stats/ExactFigures.h"

#include <algorithm>
#include <limits>

#include "stats/ExactDecimal.h"

namespace mottlex {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::vector<TExactLag> DirectionOf(const std::vector<TWindowSums>& windows, int lags, const TExactRational& variance) {
  std::vector<TExactLag> direction;
  for (int lag = 1; lag <= lags; ++lag) {
    // Windows are indexed by the lag itself, so element 0 is never read here.
    const TWindowSums& window = windows[static_cast<std::size_t>(lag)];
    TExactLag entry{lag, window.count, kNone, kNone};
    if (window.count >= 2) {
      const TExactRational lagVariance = LagVarianceOf(window);
      entry.deviation = NearestRootDouble(lagVariance);
      // Takes the root of the exact quotient rather than dividing two rounded roots; a zero
      // variance would be a division by zero.
      if (sgn(variance) > 0) entry.ratio = NearestRootDouble(lagVariance / variance);
    }
    direction.push_back(entry);
  }
  return direction;
}

}  // namespace

TExactFigures ExactFiguresOf(const TNoiseSums& sums, int lags) {
  TExactFigures figures;
  figures.count = sums.overall.count;
  // A single value still has a mean, but both lag lists stay empty.
  if (figures.count < 2) {
    figures.mean = figures.count > 0 ? NearestDouble(ExactRationalOf(sums.overall.sum)) : kNone;
    figures.deviation = kNone;
    return figures;
  }
  TExactRational mean = ExactRationalOf(sums.overall.sum) / ExactRationalOf(sums.overall.count);
  mean.canonicalize();
  figures.mean = NearestDouble(mean);
  const TExactRational variance = VarianceOf(sums.overall);
  figures.deviation = NearestRootDouble(variance);
  lags = std::min(lags, sums.Lags());
  figures.vertical = DirectionOf(sums.vertical, lags, variance);
  figures.horizontal = DirectionOf(sums.horizontal, lags, variance);
  return figures;
}

}  // namespace mottlex

/*
 * Turns the integer sums of repeat scans and of their sum image into exact variances, first for
 * the overall window, then for each vertical and horizontal lag. Every window goes through the
 * same arithmetic, which takes the scans' sums by pointer.
 */
#include "stats/NoiseSplit.h"

#include <algorithm>

namespace mottlex {
namespace {

// `divisor` is n (n - 1) of the window, doubled for a lag.
TWindowSplit SplitWindow(const std::vector<const TWindowSums*>& scans, const TWindowSums& sumImage, bool lag) {
  const TExactRational n = ExactRationalOf(sumImage.count);
  const TExactRational scanCount = static_cast<long>(scans.size());
  // A difference of two uncorrelated values has twice the variance of one, so the doubling puts
  // lag windows on the overall window's scale.
  const TExactRational divisor = n * (n - 1) * (lag ? 2 : 1);
  TExactRational scanSum = 0;
  for (const TWindowSums* window : scans) scanSum += ScaledSquaredDeviations(*window);
  const TExactRational ofSum = ScaledSquaredDeviations(sumImage);
  // Zero for a single scan or a one-value window, which would leave the divisions below undefined.
  // Scans {0, 2} and {1, 1} give scanSum 4, ofSum 4 and pairs 4: temporal 1, fixed 0, total 1.
  const TExactRational pairs = scanCount * (scanCount - 1) * divisor;
  TWindowSplit split;
  split.temporal = (scanCount * scanSum - ofSum) / pairs;
  split.fixed = (ofSum - scanSum) / pairs;
  split.total = scanSum / (scanCount * divisor);
  split.temporal.canonicalize();
  split.fixed.canonicalize();
  split.total.canonicalize();
  return split;
}

// Each scan's window of lag `lag` in `direction` (null: the overall window).
std::vector<const TWindowSums*> WindowsOf(const std::vector<TNoiseSums>& scans,
                                          std::vector<TWindowSums> TNoiseSums::*direction, int lag) {
  // These point into `scans`, which must outlive them.
  std::vector<const TWindowSums*> windows;
  for (const TNoiseSums& scan : scans) windows.push_back(direction ? &(scan.*direction)[lag] : &scan.overall);
  return windows;
}

}  // namespace

TNoiseSplit SplitNoise(const std::vector<TNoiseSums>& scans, const TNoiseSums& sumImage, int lags) {
  int held = sumImage.Lags();
  for (const TNoiseSums& scan : scans) held = std::min(held, scan.Lags());
  // Keeps every index below within all the sums: asked for 6 where one scan holds 4, it stops at
  // 4.
  lags = std::clamp(lags, 0, held);
  TNoiseSplit split;
  split.scans = static_cast<int>(scans.size());
  split.overall = SplitWindow(WindowsOf(scans, nullptr, 0), sumImage.overall, false);
  // One extra entry lets the lag itself be the index.
  split.vertical.resize(lags + 1);
  split.horizontal.resize(lags + 1);
  for (int lag = 1; lag <= lags; ++lag) {
    split.vertical[lag] = SplitWindow(WindowsOf(scans, &TNoiseSums::vertical, lag), sumImage.vertical[lag], true);
    split.horizontal[lag] =
        SplitWindow(WindowsOf(scans, &TNoiseSums::horizontal, lag), sumImage.horizontal[lag], true);
  }
  return split;
}

}  // namespace mottlex

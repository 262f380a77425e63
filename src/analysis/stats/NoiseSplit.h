// Repeat scans of one target split its noise in two: the part that changes
// from scan to scan (temporal: the scanner's) and the part every scan shares
// (the fixed pattern: the print's grain and mottle, and any fixed pattern of
// the scanner). Formed exactly from the integer sums of each scan and of
// their pixel-by-pixel sum image.
//
// With Q(X) = n S2 - S1^2 of a window of image X (n times its sum of squared
// deviations from the mean), N scans A1..AN and their sum image S:
//   sum over k of Q(Ak - M) = sum over k of Q(Ak) - Q(S) / N   (M = S / N),
// because Q is a quadratic form that ignores constants. Hence, over a window
// of n values (n (n - 1) doubled for a lag window):
//   temporal variance  = (N sum Q(Ak) - Q(S)) / (N (N - 1) n (n - 1))
//   fixed variance     = (Q(S) - sum Q(Ak)) / (N (N - 1) n (n - 1))
//   their sum          = sum Q(Ak) / (N n (n - 1)), the scans' mean variance.
// The first is sum var(Ak - M) / (N - 1); the second var(M) less a scan's
// temporal share, the mean covariance of two scans. For N = 2 they are
// var(A - B) / 2 and (var(A + B) - var(A - B)) / 4.
#pragma once

#include <vector>

#include "stats/ExactDecimal.h"
#include "stats/NoiseSums.h"

namespace mottlex {

// The split of one window, as exact variances (squares of SDs). The fixed
// part may come out below zero by chance when the fixed pattern is tiny
// against the temporal noise; the temporal part never does.
struct TWindowSplit {
  TExactRational temporal;
  TExactRational fixed;
  TExactRational total;  // temporal + fixed
};

struct TNoiseSplit {
  int scans = 0;
  TWindowSplit overall;
  std::vector<TWindowSplit> vertical;    // index = lag 1..Lags(), 0 unused
  std::vector<TWindowSplit> horizontal;  // index = lag 1..Lags(), 0 unused
  int Lags() const { return static_cast<int>(vertical.size()) - 1; }
};

// The split of every window of lags 1..lags (at most those every sums hold)
// from each scan's sums and those of their sum image, all of one size. Every
// window must hold two values or more (the caller has measured the first
// scan, which needs that too); two scans or more.
TNoiseSplit SplitNoise(const std::vector<TNoiseSums>& scans, const TNoiseSums& sumImage, int lags);

}  // namespace mottlex

// A measurement's figures as the nearest doubles of their exact values, from
// the sums of the one engine: for callers that hand numbers on rather than
// text (the Python module, a table's values). The result file prints the
// doubles of StatisticFormulas' fixed rounding points; both give the same
// five decimals but at a near-tie of the exact value.
#pragma once

#include <cstdint>
#include <vector>

#include "stats/NoiseSums.h"

namespace mottlex {

struct TExactLag {
  int lag = 0;
  std::int64_t count = 0;
  double deviation = 0;  // the lag deviation SDj
  double ratio = 0;      // SDj / SD; NaN for an image without noise
};

struct TExactFigures {
  std::int64_t count = 0;
  double mean = 0;
  double deviation = 0;  // SD, divisor n - 1
  std::vector<TExactLag> vertical;    // lags 1..L
  std::vector<TExactLag> horizontal;
};

// The figures of lags 1..lags (at most those `sums` hold). A window of fewer
// than two values has no deviation: NaN.
TExactFigures ExactFiguresOf(const TNoiseSums& sums, int lags);

}  // namespace mottlex

#include "stats/SpectrumEvidence.h"

#include <algorithm>
#include <cmath>

namespace mottlex {

std::vector<double> SegmentSpread(const TDirectionSpectrum& spectrum, const std::vector<double>& squareSums) {
  std::vector<double> spread(spectrum.power.size(), 0.0);
  const double segments = static_cast<double>(std::max<std::int64_t>(spectrum.segments, 1));
  for (std::size_t k = 0; k < spread.size() && k < squareSums.size(); ++k) {
    // The mean |DFT_k|^2 is L P(k).
    const double mean = spectrum.segmentLength * spectrum.power[k];
    if (mean > 0) spread[k] = std::max(0.0, squareSums[k] / segments / (mean * mean) - 1);
  }
  return spread;
}

double LinesMovingTogether(const std::vector<double>& power, const std::vector<double>& background,
                           int segmentLength) {
  const int last = static_cast<int>(power.size()) - 1;
  if (last < 1) return 1;
  double floor = INFINITY;
  for (int k = 1; k <= last; ++k) floor = std::min(floor, background[k]);
  // The continuum: the power where it lies below its background (a peak
  // would count as correlation it is not), bin 1 as it is.
  double sum = 0, squares = 0;
  for (int k = 1; k <= last; ++k) {
    const double continuum = std::max(0.0, (k == 1 ? power[k] : std::min(power[k], background[k])) - floor);
    sum += BinWeight(k, segmentLength) * continuum;
    squares += BinWeight(k, segmentLength) * continuum * continuum;
  }
  return sum > 0 ? std::max(1.0, segmentLength * squares / (sum * sum)) : 1.0;
}

}  // namespace mottlex

#include "stats/SpectrumPeaks.h"

#include <algorithm>
#include <cmath>

namespace mottlex {
namespace {

// The bins of one component and what they add up to.
TSpectrumPeak PeakOf(const std::vector<double>& power, int segmentLength, int first, int last, double total) {
  TSpectrumPeak peak;
  peak.firstBin = first;
  peak.lastBin = last;
  peak.bin = first;
  double weightedFrequency = 0;
  double variance = 0;      // the component's variance
  double squaredAmplitude = 0;
  for (int k = first; k <= last; ++k) {
    if (power[k] > power[peak.bin]) peak.bin = k;
    peak.power += power[k];
    weightedFrequency += power[k] * k / segmentLength;
    const double share = BinWeight(k, segmentLength) * power[k] / segmentLength;
    variance += share;
    // A sinusoid a cos(2 pi k n / L) has the variance a^2 / 2; at the Nyquist
    // bin it is a (-1)^n, of variance a^2.
    squaredAmplitude += BinWeight(k, segmentLength) == 2 ? 2 * share : share;
  }
  peak.frequency = weightedFrequency / peak.power;
  peak.amplitude = std::sqrt(squaredAmplitude);
  peak.varianceShare = total > 0 ? variance / total : 0;
  return peak;
}

}  // namespace

double NeighbourhoodMedian(const std::vector<double>& power, int bin, int neighbours) {
  const int last = static_cast<int>(power.size()) - 1;
  int low = bin - neighbours;
  int high = bin + neighbours;
  if (low < 1) {
    high += 1 - low;
    low = 1;
  }
  if (high > last) {
    low = std::max(1, low - (high - last));
    high = last;
  }
  std::vector<double> around;
  for (int k = low; k <= high; ++k) {
    if (k != bin) around.push_back(power[k]);
  }
  if (around.empty()) return 0;
  const std::size_t middle = around.size() / 2;
  std::nth_element(around.begin(), around.begin() + middle, around.end());
  const double upper = around[middle];
  if (around.size() % 2 == 1) return upper;
  const double lower = *std::max_element(around.begin(), around.begin() + middle);
  return (lower + upper) / 2;
}

std::vector<TSpectrumPeak> FindPeaks(const std::vector<double>& power, int segmentLength,
                                     const TPeakSettings& settings) {
  const int last = static_cast<int>(power.size()) - 1;
  double total = 0;  // the mean segment variance
  for (int k = 0; k <= last; ++k) total += BinWeight(k, segmentLength) * power[k] / segmentLength;
  std::vector<bool> above(power.size(), false);
  for (int k = 2; k <= last; ++k) {
    above[k] = power[k] > settings.ratio * NeighbourhoodMedian(power, k, settings.neighbours);
  }
  std::vector<TSpectrumPeak> peaks;
  for (int first = 2; first <= last; ++first) {
    if (!above[first]) continue;
    int end = first;
    while (end + 1 <= last && above[end + 1]) ++end;
    const TSpectrumPeak peak = PeakOf(power, segmentLength, first, end, total);
    const bool localMaximum =
        power[peak.bin] >= power[first - 1] && (end == last || power[peak.bin] >= power[end + 1]);
    if (localMaximum && peak.varianceShare >= kMinPeakShare) peaks.push_back(peak);
    first = end;
  }
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const TSpectrumPeak& a, const TSpectrumPeak& b) { return a.varianceShare > b.varianceShare; });
  if (peaks.size() > static_cast<std::size_t>(std::max(0, settings.maxPeaks))) peaks.resize(settings.maxPeaks);
  return peaks;
}

}  // namespace mottlex

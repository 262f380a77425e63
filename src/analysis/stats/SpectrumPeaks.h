// The periodic components of a spectrum: bins that stand narrowly above the
// continuum (stats/SpectrumBackground.h) by at least the minimum excess and
// further than the sampling spread of an average of that many segments can
// take them, each named by frequency, amplitude, share of the variance and
// its excess over the background.
//
// The rule, for each bin k from 2 to floor(L/2), with E(j) = P(j) / B(j) the
// excess of bin j over its background:
//   * E(k) is at least that of both neighbours, and at least the ratio of
//     the settings (3 dB by default);
//   * it is narrow: E(k) is sqrt(ratio) times the excess of both neighbours
//     or, for a period between two bins, the mean excess of k and its
//     stronger neighbour (against backgrounds fitted without the pair and
//     the bins either side) is sqrt(ratio) times that of the bins either
//     side of the pair (against backgrounds of the same reach);
//   * it is significant: ln(sum P / sum B) over k (or the pair) exceeds z
//     standard deviations of its sampling spread, z the one-sided normal
//     quantile of kFalseAlarmRate shared among the bins tested in both
//     directions; the spread is that of the average of the segments, each
//     bin's relative variance kappa * n / S (kappa the segments' own spread,
//     from their sums of squares, at least that of Gaussian noise; n the
//     segments that move together, from the other direction's continuum),
//     carried through the background's fit;
//   * the background there is trustworthy: the bins around k, each fitted
//     from its own neighbours with k left out, stray from their fits by at
//     most a third of ln E(k) (root mean square), so that a curve the fit
//     cannot follow (the knee of a mottle's rise) does not pass for a peak.
// A peak spreads over the bins next to it that fall away from it and still
// stand the ratio above the background; its power is what they hold above
// the background. The backgrounds are then fitted again with the peaks'
// bins left out, and the rule applied once more. Bin 1 is never a peak; it
// is reported as a rise when it passes the excess and significance tests.
#pragma once

#include <cstdint>
#include <vector>

#include "stats/NoiseSpectrum.h"
#include "stats/SpectrumEvidence.h"

namespace mottlex {

// The false alarms the significance test is designed for: at most this many
// chance peaks per image, over every bin tested in both directions.
inline constexpr double kFalseAlarmRate = 1e-4;

// A component holding less than this share of the variance is rounding
// residue (an exact pattern leaves about 1e-30 in its empty bins), not noise.
inline constexpr double kMinPeakShare = 1e-12;

struct TPeakSearch {
  std::vector<double> background;
  std::vector<TSpectrumPeak> peaks;  // strongest first, at most settings.maxPeaks
  bool risesAtSegmentLength = false;
};

// The rule on `power` (bins 0 .. floor(L/2) of segments of `segmentLength`).
TPeakSearch FindPeaks(const std::vector<double>& power, int segmentLength, const TSpectrumEvidence& evidence,
                      const TPeakSettings& settings);

// The continuum of `power` with no bin left out: the rule's first fit.
std::vector<double> BackgroundOf(const std::vector<double>& power, int neighbours);

// Both directions: their backgrounds, peaks and rises; the square sums are
// those of |DFT_k|^4 over the segments each direction averaged
// (TSegmentPowerSum::SquareSums), empty for Gaussian noise's spread.
void FindSpectrumPeaks(TNoiseSpectrum& spectrum, const std::vector<double>& verticalSquareSums,
                       const std::vector<double>& horizontalSquareSums, const TPeakSettings& settings);

}  // namespace mottlex

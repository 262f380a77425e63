// What the spectrum's peak rule weighs a peak against, besides the
// spectrum itself: how widely one segment's power spreads (from the
// segments' own sums of squares) and how many segments move together (the
// rows of a mottle, read from the other direction's continuum).
#pragma once

#include <cstdint>
#include <vector>

#include "stats/NoiseSpectrum.h"

namespace mottlex {

// What the rule knows of a direction besides its power.
struct TSpectrumEvidence {
  std::int64_t segments = 1;
  // Per bin, the spread of one segment's |DFT_k|^2: its variance over its
  // squared mean (1 for Gaussian noise, 2 at bin L/2). Empty: Gaussian.
  std::vector<double> spread;
  // How many segments move together at most: 1 when neighbouring rows (for
  // the horizontal spectrum; columns for the vertical one) are independent.
  double linesTogether = 1;
  // The bins the significance's false-alarm rate is shared among.
  int testedBins = 1;
};

// The segments' spread per bin of a direction's spectrum, from the sums of
// |DFT_k|^4 over the segments it averaged.
std::vector<double> SegmentSpread(const TDirectionSpectrum& spectrum, const std::vector<double>& squareSums);

// How many lines move together, from the other direction's spectrum: the
// sum over lags of the squared autocorrelation of its continuum above its
// floor (white noise: 1; a mottle of blur s: about 2.5 s).
double LinesMovingTogether(const std::vector<double>& power, const std::vector<double>& background,
                           int segmentLength);

}  // namespace mottlex

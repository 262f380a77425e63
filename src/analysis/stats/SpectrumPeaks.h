// The periodic components of a spectrum: bins well above the median of their
// neighbourhood, adjacent ones merged, each named by frequency, amplitude and
// share of the variance.
#pragma once

#include <vector>

#include "stats/NoiseSpectrum.h"

namespace mottlex {

// A component holding less than this share of the variance is rounding
// residue (an exact pattern leaves about 1e-30 in its empty bins), not noise.
inline constexpr double kMinPeakShare = 1e-12;

// The median of the `neighbours` bins on each side of `bin` (the bin itself
// left out), among bins 1 .. floor(L/2): a window that meets an end of the
// spectrum reaches further to the other side. DC (bin 0) holds nothing once
// each segment's mean is subtracted, and never counts.
double NeighbourhoodMedian(const std::vector<double>& power, int bin, int neighbours);

// The peaks of `power` (bins 0 .. floor(L/2) of segments of `segmentLength`),
// strongest first, at most settings.maxPeaks. A component is a run of
// adjacent bins from 2 on, each above settings.ratio times its neighbourhood
// median, whose strongest bin is a local maximum of the whole spectrum.
// Bin 1 is never a peak: a period of the whole segment cannot be told from a
// slope across it (uneven lighting, a gradient).
std::vector<TSpectrumPeak> FindPeaks(const std::vector<double>& power, int segmentLength,
                                     const TPeakSettings& settings);

}  // namespace mottlex

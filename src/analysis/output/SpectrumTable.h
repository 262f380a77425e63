// The spectrum as text: the command line's spectrum file, the peak lines it
// prints, the table mode's peak columns and the window's peak list.
#pragma once

#include <string>
#include <vector>

#include "stats/NoiseSpectrum.h"

namespace mottlex {

// A header line "direction,k,freq_cpp,freq_cpmm,power", then one line per
// bin, the vertical spectrum ("v") first, then the horizontal one ("h"):
// frequencies and power with ten significant digits, "." whatever the
// locale, freq_cpmm empty without a resolution; LF line ends.
std::string SpectrumTableText(const TNoiseSpectrum& spectrum);

// `value` with ten significant digits, "." whatever the locale.
std::string SignificantDigits(double value);

// "segment 256 px, 11700 segments"
std::string SpectrumSummaryText(const TDirectionSpectrum& spectrum);

// "0.12500 c/px (4.724 c/mm), period 8.00 px (0.21 mm), amplitude 3.2,
// 12.5 % of the variance"; the millimetre parts only with a resolution.
std::string PeakText(const TDirectionSpectrum& spectrum, const TSpectrumPeak& peak);

// One line per peak, or "none".
std::vector<std::string> PeakLines(const TDirectionSpectrum& spectrum);

// The strongest peak's frequency (five decimals) and period in pixels (two
// decimals), or two empty fields: the table mode's columns.
std::vector<std::string> StrongestPeakFields(const TDirectionSpectrum& spectrum);

}  // namespace mottlex

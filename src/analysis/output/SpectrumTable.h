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
// +18.2 dB over the background, 12.5 % of the variance"; the millimetre
// parts only with a resolution.
std::string PeakText(const TDirectionSpectrum& spectrum, const TSpectrumPeak& peak);

// The amplitude as the peak lines show it: one decimal, or two significant
// digits below 1 (0.996 reads 1.0, 0.0996 reads 0.10).
std::string AmplitudeText(double amplitude);

// One line per peak, or "none".
std::vector<std::string> PeakLines(const TDirectionSpectrum& spectrum);

// "the power rises towards periods of 256 px (10.84 mm) and longer, beyond
// the segment's reach" when it does, else nothing.
std::string LongPeriodText(const TDirectionSpectrum& spectrum);

// The strongest peak's frequency (five decimals) and period in pixels (two
// decimals), or two empty fields: the table mode's columns.
std::vector<std::string> StrongestPeakFields(const TDirectionSpectrum& spectrum);

// The strongest peak's excess over the background in decibels (one
// decimal), or an empty field: the table mode's excess column.
std::string StrongestPeakExcess(const TDirectionSpectrum& spectrum);

// A header line "direction,k,freq_cpp,freq_cpmm,period_px,period_mm,
// amplitude,excess_db,share", then one line per peak, the vertical ones
// ("v") first, each direction's strongest first: its strongest bin, its
// frequency and period (the millimetres empty without a resolution), its
// amplitude, its excess in decibels and its share of the variance (0..1),
// ten significant digits, "." whatever the locale; LF line ends.
std::string PeakTableText(const TNoiseSpectrum& spectrum);

}  // namespace mottlex

/*
 * Turns the noise spectrum of an image, and the peaks found in it, into text. The two CSV tables
 * walk the vertical direction and then the horizontal one, each through a helper that appends its
 * lines to one string; the other functions return sentences or single fields for one direction.
 * The tables print fractional numbers with SignificantDigits, the rest use FixedDecimal.
 * Millimetre parts appear only where the spectrum's conversion returns a value, and nothing is
 * kept between calls.
 */
#include "output/SpectrumTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "output/FixedDecimal.h"

namespace mottlex {
namespace {

void AppendLines(std::string& text, const char* direction, const TDirectionSpectrum& spectrum) {
  for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
    const double frequency = spectrum.FrequencyOf(static_cast<int>(k));
    const std::optional<double> perMillimetre = spectrum.PerMillimetre(frequency);
    text.append(direction).append(",").append(std::to_string(k)).append(",");
    text.append(SignificantDigits(frequency)).append(",");
    // The commas on both sides are written in either case, so a line without a resolution still
    // has five fields, as in "v,32,0.125,,7.5".
    if (perMillimetre) text.append(SignificantDigits(*perMillimetre));
    text.append(",").append(SignificantDigits(spectrum.power[k])).append("\n");
  }
}

// "+18.2": the sign always shown.
std::string ExcessText(double decibels) {
  // The sign is read from the rounded text, not from the number, so it agrees with the digits
  // shown: 18.24 becomes "18.2" and gets a plus, while -3.1 already brings its minus.
  const std::string text = FixedDecimal(decibels, 1);
  return text.front() == '-' ? text : "+" + text;
}

// Nine fields per peak, in the order the peaks are stored; a direction without peaks adds no line.
// The field order has to follow the header in PeakTableText.
void AppendPeakLines(std::string& text, const char* direction, const TDirectionSpectrum& spectrum) {
  for (const TSpectrumPeak& peak : spectrum.peaks) {
    const std::optional<double> perMillimetre = spectrum.PerMillimetre(peak.frequency);
    const std::optional<double> millimetres = spectrum.Millimetres(peak.PeriodPixels());
    text.append(direction).append(",").append(std::to_string(peak.bin)).append(",");
    text.append(SignificantDigits(peak.frequency)).append(",");
    if (perMillimetre) text.append(SignificantDigits(*perMillimetre));
    text.append(",").append(SignificantDigits(peak.PeriodPixels())).append(",");
    if (millimetres) text.append(SignificantDigits(*millimetres));
    text.append(",").append(SignificantDigits(peak.amplitude));
    text.append(",").append(SignificantDigits(peak.excessDb));
    text.append(",").append(SignificantDigits(peak.varianceShare)).append("\n");
  }
}

}  // namespace

std::string SignificantDigits(double value) {
  char buffer[64];
  // The general format drops trailing zeros: 0.125 stays "0.125", 1/3 gives "0.3333333333". Sign,
  // ten digits, point and exponent fit well within 64 characters, so the error code is not looked
  // at. to_chars writes no terminating null, hence the end pointer.
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
  return std::string(buffer, end.ptr);
}

std::string SpectrumTableText(const TNoiseSpectrum& spectrum) {
  std::string text = "direction,k,freq_cpp,freq_cpmm,power\n";
  AppendLines(text, "v", spectrum.vertical);
  AppendLines(text, "h", spectrum.horizontal);
  return text;
}

std::string SpectrumSummaryText(const TDirectionSpectrum& spectrum) {
  return "segment " + std::to_string(spectrum.segmentLength) + " px, " + std::to_string(spectrum.segments) +
         " segments";
}

std::string PeakText(const TDirectionSpectrum& spectrum, const TSpectrumPeak& peak) {
  std::string text = FixedDecimal(peak.frequency, 5) + " c/px";
  if (const std::optional<double> perMillimetre = spectrum.PerMillimetre(peak.frequency)) {
    text += " (" + FixedDecimal(*perMillimetre, 3) + " c/mm)";
  }
  text += ", period " + FixedDecimal(peak.PeriodPixels(), 2) + " px";
  if (const std::optional<double> millimetres = spectrum.Millimetres(peak.PeriodPixels())) {
    text += " (" + FixedDecimal(*millimetres, 2) + " mm)";
  }
  return text + ", amplitude " + AmplitudeText(peak.amplitude) + ", " + ExcessText(peak.excessDb) +
         " dB over the background, " + FixedDecimal(100 * peak.varianceShare, 1) + " % of the variance";
}

// One decimal from 1 on; below, two significant digits, counted on the
// value as rounded to them so that 0.996 reads 1.0 and 0.0996 reads 0.10.
std::string AmplitudeText(double amplitude) {
  // The negated test also sends a NaN out here, along with zero and negative values, which have no
  // leading digit to count decimals from.
  if (!(amplitude > 0) || amplitude >= 1) return FixedDecimal(amplitude, 1);
  char buffer[32];
  const std::to_chars_result end =
      std::to_chars(buffer, buffer + sizeof buffer, amplitude, std::chars_format::scientific, 1);
  const int exponent = std::atoi(std::find(buffer, end.ptr, 'e') + 1);
  if (exponent >= 0) return FixedDecimal(amplitude, 1);
  // Two significant digits take one decimal more than the size of the exponent: -2 asks for three,
  // as in 0.034. From -6 down the cap of six decimals holds, and digits are lost.
  return FixedDecimal(amplitude, std::min(6, 1 - exponent));
}

std::vector<std::string> PeakLines(const TDirectionSpectrum& spectrum) {
  std::vector<std::string> lines;
  for (const TSpectrumPeak& peak : spectrum.peaks) lines.push_back(PeakText(spectrum, peak));
  if (lines.empty()) lines.push_back("none");
  return lines;
}

std::vector<std::string> StrongestPeakFields(const TDirectionSpectrum& spectrum) {
  // Two blanks rather than an empty list, because PeakFields in TableRow.cpp reads both entries
  // without checking the size.
  if (spectrum.peaks.empty()) return {"", ""};
  const TSpectrumPeak& peak = spectrum.peaks.front();
  return {FixedDecimal(peak.frequency, 5), FixedDecimal(peak.PeriodPixels(), 2)};
}

std::string StrongestPeakExcess(const TDirectionSpectrum& spectrum) {
  // No plus sign here, unlike in ExcessText: the table's cell holds a bare number.
  return spectrum.peaks.empty() ? "" : FixedDecimal(spectrum.peaks.front().excessDb, 1);
}

std::string LongPeriodText(const TDirectionSpectrum& spectrum) {
  if (!spectrum.risesAtSegmentLength) return "";
  std::string text = "the power rises towards periods of " + std::to_string(spectrum.segmentLength) + " px";
  if (const std::optional<double> millimetres = spectrum.Millimetres(spectrum.segmentLength)) {
    text += " (" + FixedDecimal(*millimetres, 2) + " mm)";
  }
  return text + " and longer, beyond the segment's reach";
}

std::string PeakTableText(const TNoiseSpectrum& spectrum) {
  std::string text = "direction,k,freq_cpp,freq_cpmm,period_px,period_mm,amplitude,excess_db,share\n";
  AppendPeakLines(text, "v", spectrum.vertical);
  AppendPeakLines(text, "h", spectrum.horizontal);
  return text;
}

}  // namespace mottlex

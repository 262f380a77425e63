#include "output/SpectrumTable.h"

#include <charconv>
#include <cmath>

#include "output/FixedDecimal.h"

namespace mottlex {
namespace {

void AppendLines(std::string& text, const char* direction, const TDirectionSpectrum& spectrum) {
  for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
    const double frequency = spectrum.FrequencyOf(static_cast<int>(k));
    const std::optional<double> perMillimetre = spectrum.PerMillimetre(frequency);
    text.append(direction).append(",").append(std::to_string(k)).append(",");
    text.append(SignificantDigits(frequency)).append(",");
    if (perMillimetre) text.append(SignificantDigits(*perMillimetre));
    text.append(",").append(SignificantDigits(spectrum.power[k])).append("\n");
  }
}

// One decimal, or two significant digits below 1: amplitudes run from
// fractions of a level (8-bit scans) to thousands (16-bit ones).
std::string AmplitudeText(double amplitude) {
  if (!(amplitude > 0) || amplitude >= 1) return FixedDecimal(amplitude, 1);
  const int decimals = std::min(6, 1 - static_cast<int>(std::floor(std::log10(amplitude))));
  return FixedDecimal(amplitude, decimals);
}

}  // namespace

std::string SignificantDigits(double value) {
  char buffer[64];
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
  return text + ", amplitude " + AmplitudeText(peak.amplitude) + ", " + FixedDecimal(100 * peak.varianceShare, 1) +
         " % of the variance";
}

std::vector<std::string> PeakLines(const TDirectionSpectrum& spectrum) {
  std::vector<std::string> lines;
  for (const TSpectrumPeak& peak : spectrum.peaks) lines.push_back(PeakText(spectrum, peak));
  if (lines.empty()) lines.push_back("none");
  return lines;
}

std::vector<std::string> StrongestPeakFields(const TDirectionSpectrum& spectrum) {
  if (spectrum.peaks.empty()) return {"", ""};
  const TSpectrumPeak& peak = spectrum.peaks.front();
  return {FixedDecimal(peak.frequency, 5), FixedDecimal(peak.PeriodPixels(), 2)};
}

}  // namespace mottlex

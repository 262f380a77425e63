#include "TableRow.h"

#include <charconv>
#include <vector>

#include "NoiseSums.h"
#include "ResultFile.h"

namespace mottlex {
namespace {

std::string HeaderText() {
  std::string header = "file,outcome,width,height,bits,region,sd";
  for (const char* direction : {"rv", "rh"}) {
    for (int lag = 1; lag <= kResultLags; ++lag) (header += ',').append(direction).append(std::to_string(lag));
  }
  return header + ",grain_v,grain_h\n";
}

std::string TwoDecimals(double value) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
  return std::string(buffer, end);
}

// As the single run prints it, without the unit: pixels with two decimals,
// "> L" when not reached by the last lag, empty without noise.
std::string GrainField(const TNoiseProfile& profile, const std::optional<TGrainLength>& grain) {
  if (!grain) return "";
  if (!grain->reached) return "> " + std::to_string(profile.lags.size());
  return TwoDecimals(grain->pixels);
}

std::string OutcomeField(const TImageMeasurement& measurement) {
  if (measurement.failed) return measurement.message;
  return measurement.profile.noNoise ? "no noise" : "measured";
}

std::string OptionalNumber(const std::optional<std::int32_t>& value) {
  return value ? std::to_string(*value) : "";
}

// sd, the vertical and the horizontal ratios and the grain lengths.
std::vector<std::string> NumberFields(const TImageMeasurement& measurement) {
  std::vector<std::string> fields(1 + 2 * kResultLags + 2);
  const TNoiseProfile& profile = measurement.profile;
  if (measurement.failed || !profile.measured) return fields;
  fields[0] = FixedFive(profile.overallDeviation);
  for (std::size_t j = 0; j < profile.lags.size() && j < kResultLags; ++j) {
    fields[1 + j] = FixedFive(profile.lags[j].vertical.ratio);
    fields[1 + kResultLags + j] = FixedFive(profile.lags[j].horizontal.ratio);
  }
  fields[1 + 2 * kResultLags] = GrainField(profile, profile.grainVertical);
  fields[2 + 2 * kResultLags] = GrainField(profile, profile.grainHorizontal);
  return fields;
}

}  // namespace

const std::string& TableHeaderLine() {
  static const std::string header = HeaderText();
  return header;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string TableLine(const std::string& file, const TImageMeasurement& measurement,
                      const std::optional<TImageRegion>& region) {
  const int bits = measurement.profile.bitsPerSample;
  std::string line = CsvField(file) + "," + CsvField(OutcomeField(measurement)) + "," +
                     OptionalNumber(measurement.width) + "," + OptionalNumber(measurement.height) + "," +
                     (bits > 0 ? std::to_string(bits) : "") + "," + (region ? CsvField(RegionText(*region)) : "");
  for (const std::string& field : NumberFields(measurement)) line += "," + field;
  return line + "\n";
}

}  // namespace mottlex

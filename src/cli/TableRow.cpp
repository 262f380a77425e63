/*
 * Builds the table's CSV text: one header and one line per image. TableLine joins the file name,
 * outcome, size and region with the number, tile and peak fields, and HeaderText names the same
 * columns in the same order. The two are kept in step by hand, so a column added to one needs its
 * counterpart in the other, under the same TTableColumns flag. Missing values become empty fields
 * rather than being dropped, which keeps later columns in place.
 */
#include "TableRow.h"

#include <vector>

#include "output/FixedDecimal.h"
#include "output/ProfileTable.h"
#include "output/SpectrumTable.h"
#include "output/TileTable.h"
#include "stats/NoiseSums.h"

namespace mottlex {
namespace {

std::string HeaderText(TTableColumns columns) {
  std::string header = "file,outcome,width,height,bits,region,sd";
  // All vertical ratios come before the horizontal ones: rv1, rv2 and so on, then rh1, rh2 and so
  // on. NumberFields relies on this order.
  for (const char* direction : {"rv", "rh"}) {
    for (int lag = 1; lag <= kResultLags; ++lag) (header += ',').append(direction).append(std::to_string(lag));
  }
  header += ",grain_v,grain_h";
  if (columns.tiles) {
    for (const std::string& column : TileSummaryColumns()) header += "," + column;
  }
  if (columns.spectrum) header += ",peak_v,period_v_px,peak_h,period_h_px,excess_v_db,excess_h_db";
  return header + "\n";
}

// A multi-page file says which of its pages the numbers are of.
std::string OutcomeField(const TImageMeasurement& measurement) {
  // The failure message takes the place of the outcome; it may hold commas or quotes, so the
  // caller passes it through CsvField.
  if (measurement.failed) return measurement.message;
  const TNoiseProfile& profile = measurement.profile;
  std::string outcome = profile.noNoise ? "no noise" : "measured";
  if (profile.pageCount > 1) outcome += " (page 1 of " + std::to_string(profile.pageCount) + ")";
  return outcome;
}

std::string OptionalNumber(const std::optional<std::int32_t>& value) {
  return value ? std::to_string(*value) : "";
}

// sd, the vertical and the horizontal ratios and the grain lengths.
std::vector<std::string> NumberFields(const TImageMeasurement& measurement) {
  // One sd, two runs of kResultLags ratios and two grain lengths. With 3 lags, for example, that
  // is 9 fields: sd at 0, vertical at 1 to 3, horizontal at 4 to 6, grain lengths at 7 and 8.
  std::vector<std::string> fields(1 + 2 * kResultLags + 2);
  const TNoiseProfile& profile = measurement.profile;
  // The fields are still all empty here, so an unmeasured image gets blanks instead of zeros.
  if (measurement.failed || !profile.measured) return fields;
  fields[0] = FixedDecimal(profile.overallDeviation, 5);
  // The profile may hold more lags than the table has columns, and the extra ones are ignored;
  // with fewer, the remaining fields stay empty.
  for (std::size_t j = 0; j < profile.lags.size() && j < kResultLags; ++j) {
    fields[1 + j] = FixedDecimal(profile.lags[j].vertical.ratio, 5);
    fields[1 + kResultLags + j] = FixedDecimal(profile.lags[j].horizontal.ratio, 5);
  }
  fields[1 + 2 * kResultLags] = GrainLengthPixels(profile, true);
  fields[2 + 2 * kResultLags] = GrainLengthPixels(profile, false);
  return fields;
}

// peak_v, period_v_px, peak_h, period_h_px, excess_v_db, excess_h_db.
std::vector<std::string> PeakFields(const TImageMeasurement& measurement) {
  const TNoiseProfile& profile = measurement.profile;
  // Six empty fields, one for each spectrum column in the header.
  if (measurement.failed || !profile.measured || !profile.spectrum) return std::vector<std::string>(6);
  std::vector<std::string> fields = StrongestPeakFields(profile.spectrum->vertical);
  for (std::string& field : StrongestPeakFields(profile.spectrum->horizontal)) fields.push_back(std::move(field));
  // Both excess values follow both directions' peak fields, since the header puts them last.
  fields.push_back(StrongestPeakExcess(profile.spectrum->vertical));
  fields.push_back(StrongestPeakExcess(profile.spectrum->horizontal));
  return fields;
}

}  // namespace

std::string TableHeaderLine(TTableColumns columns) { return HeaderText(columns); }

std::string CsvField(const std::string& text) {
  // Text without special characters is returned as it is. Otherwise a"b,c becomes "a""b,c", with
  // the outer quotes added and the inner one doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string TableLine(const std::string& file, const TImageMeasurement& measurement,
                      const std::optional<TImageRegion>& region, TTableColumns columns) {
  const int bits = measurement.profile.bitsPerSample;
  std::string line = CsvField(file) + "," + CsvField(OutcomeField(measurement)) + "," +
                     OptionalNumber(measurement.width) + "," + OptionalNumber(measurement.height) + "," +
                     (bits > 0 ? std::to_string(bits) : "") + "," + (region ? CsvField(RegionText(*region)) : "");
  for (const std::string& field : NumberFields(measurement)) line += "," + field;
  if (columns.tiles) {
    const bool measured = !measurement.failed && measurement.profile.measured;
    // A null map stands for an image without usable tile numbers; the fields are still requested
    // so that the line matches the header.
    const TTileMap* map = measured ? measurement.profile.tiles.get() : nullptr;
    for (const std::string& field : TileSummaryFields(map)) line += "," + field;
  }
  if (columns.spectrum) {
    for (const std::string& field : PeakFields(measurement)) line += "," + field;
  }
  return line + "\n";
}

}  // namespace mottlex

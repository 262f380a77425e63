/*
 * Builds one image's table row and the matching header, the row as a list of fields that pair a
 * text with a number. TableFields starts with six descriptive fields, then appends the noise
 * figures and, on request, the tile and peak groups; TableLine quotes and joins the texts. Header
 * and fields are built separately, so a new column must go into both at the same place. A group
 * without numbers is filled with blanks to its full width: 29 columns, 5 more with tiles and 6
 * more with peaks.
 */
#include "output/TableRow.h"

#include <limits>

#include "output/FixedDecimal.h"
#include "output/ProfileTable.h"
#include "output/SpectrumTable.h"
#include "output/TileTable.h"
#include "stats/ExactFigures.h"
#include "stats/NoiseSums.h"

namespace mottlex {
namespace {

// Marks a field without a value. A NaN is unequal even to itself, so readers have to test with
// std::isnan instead of comparing.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A multi-page file says which of its pages the numbers are of.
std::string OutcomeField(const TImageMeasurement& measurement) {
  // The message goes into the table as it is; should it hold commas or quotes, CsvField takes care
  // of them when the line is joined.
  if (measurement.failed) return measurement.message;
  const TNoiseProfile& profile = measurement.profile;
  std::string outcome = profile.noNoise ? "no noise" : "measured";
  if (profile.pageCount > 1) outcome += " (page 1 of " + std::to_string(profile.pageCount) + ")";
  return outcome;
}

TTableField Text(std::string text) { return {std::move(text), kNone}; }

// A missing number gives a blank text and NaN. A present one carries its value even when the
// caller did not ask for values, unlike Figure.
TTableField Integer(const std::optional<std::int64_t>& value) {
  if (!value) return Text("");
  return {std::to_string(*value), static_cast<double>(*value)};
}

// A figure: its text, and its value when it has one and values are asked for.
TTableField Figure(std::string text, double value, bool withValues) {
  // A text starting with '>' is only a bound, so it is shown but gets NaN as its value. The test
  // has to come before the next line moves the text away.
  const bool hasValue = withValues && !text.empty() && text.front() != '>';
  return {std::move(text), hasValue ? value : kNone};
}

bool Measured(const TImageMeasurement& measurement) { return !measurement.failed && measurement.profile.measured; }

// sd, the vertical and the horizontal ratios and the grain lengths.
std::vector<TTableField> NumberFields(const TImageMeasurement& measurement, bool withValues) {
  // With ten lags there are 23 slots: 0 is sd, 1 to 10 the vertical ratios, 11 to 20 the
  // horizontal ones, 21 and 22 the grain lengths. Starting from blanks keeps later columns in
  // place when the image was not measured or the profile has fewer lags.
  std::vector<TTableField> fields(1 + 2 * kResultLags + 2, Text(""));
  const TNoiseProfile& profile = measurement.profile;
  if (!Measured(measurement)) return fields;
  // The exact figures are worked out only when values are wanted and the profile holds its sums;
  // the texts come from the profile's own doubles either way.
  const TExactFigures exact = withValues && profile.sums ? ExactFiguresOf(*profile.sums, kResultLags) : TExactFigures{};
  // The exact list can be shorter than the profile's, or empty, so an index past its end yields
  // NaN instead of reading outside it.
  const auto value = [&](const std::vector<TExactLag>& lags, std::size_t j) {
    return j < lags.size() ? lags[j].ratio : kNone;
  };
  fields[0] = Figure(FixedDecimal(profile.overallDeviation, 5), exact.deviation, withValues);
  // Entry 0 lands under rv1 and rh1. Lags past kResultLags have no column and are dropped.
  for (std::size_t j = 0; j < profile.lags.size() && j < kResultLags; ++j) {
    fields[1 + j] = Figure(FixedDecimal(profile.lags[j].vertical.ratio, 5), value(exact.vertical, j), withValues);
    fields[1 + kResultLags + j] =
        Figure(FixedDecimal(profile.lags[j].horizontal.ratio, 5), value(exact.horizontal, j), withValues);
  }
  const auto grain = [&](const std::optional<TGrainLength>& length) { return length ? length->pixels : kNone; };
  fields[1 + 2 * kResultLags] = Figure(GrainLengthPixels(profile, true), grain(profile.grainVertical), withValues);
  fields[2 + 2 * kResultLags] = Figure(GrainLengthPixels(profile, false), grain(profile.grainHorizontal), withValues);
  return fields;
}

// tiles, tile_sd_rms, tile_mean_sd, tile_sd_min, tile_sd_max.
std::vector<TTableField> TileFields(const TImageMeasurement& measurement, bool withValues) {
  // Null stands both for an unmeasured image and for one without tiles; TileSummaryFields then
  // returns blanks, and their number sets the width of this group.
  const TTileMap* map = Measured(measurement) ? measurement.profile.tiles.get() : nullptr;
  const std::vector<std::string> texts = TileSummaryFields(map);
  if (!map) return std::vector<TTableField>(texts.size(), Text(""));
  const TTileSummaryValues values = withValues ? TileSummaryValuesOf(*map) : TTileSummaryValues{};
  // The texts are paired with the values by position, so this depends on the order in
  // TileSummaryFields. texts[0] is passed over because the tile count is built as an integer,
  // which always carries its value.
  return {Integer(static_cast<std::int64_t>(map->tiles.size())), Figure(texts[1], values.deviationRms, withValues),
          Figure(texts[2], values.deviationOfMeans, withValues),
          Figure(texts[3], values.lowestDeviation, withValues), Figure(texts[4], values.highestDeviation, withValues)};
}

// peak_v, period_v_px, peak_h, period_h_px, excess_v_db, excess_h_db.
std::vector<TTableField> PeakFields(const TImageMeasurement& measurement, bool withValues) {
  const TNoiseProfile& profile = measurement.profile;
  // One blank for each of the six peak columns named in TableColumnsOf.
  if (!Measured(measurement) || !profile.spectrum) return std::vector<TTableField>(6, Text(""));
  std::vector<TTableField> fields;
  std::vector<TTableField> excesses;
  // Frequency and period go in direction by direction, but the header puts both excesses last, so
  // these are collected apart and appended after the loop.
  for (const TDirectionSpectrum* direction : {&profile.spectrum->vertical, &profile.spectrum->horizontal}) {
    const std::vector<std::string> texts = StrongestPeakFields(*direction);
    const TSpectrumPeak* peak = direction->peaks.empty() ? nullptr : &direction->peaks.front();
    fields.push_back(Figure(texts[0], peak ? peak->frequency : kNone, withValues));
    fields.push_back(Figure(texts[1], peak ? peak->PeriodPixels() : kNone, withValues));
    excesses.push_back(Figure(StrongestPeakExcess(*direction), peak ? peak->excessDb : kNone, withValues));
  }
  fields.insert(fields.end(), excesses.begin(), excesses.end());
  return fields;
}

}  // namespace

std::vector<TTableColumn> TableColumnsOf(TTableColumns columns) {
  std::vector<TTableColumn> header = {{"file", TColumnKind::Text},    {"outcome", TColumnKind::Text},
                                      {"width", TColumnKind::Integer}, {"height", TColumnKind::Integer},
                                      {"bits", TColumnKind::Integer},  {"region", TColumnKind::Text},
                                      {"sd", TColumnKind::Figure}};
  // rv1 to rv10, then rh1 to rh10, the order of the slots in NumberFields.
  for (const char* direction : {"rv", "rh"}) {
    for (int lag = 1; lag <= kResultLags; ++lag) {
      header.push_back({direction + std::to_string(lag), TColumnKind::Figure});
    }
  }
  header.push_back({"grain_v", TColumnKind::Figure});
  header.push_back({"grain_h", TColumnKind::Figure});
  if (columns.tiles) {
    for (const std::string& column : TileSummaryColumns()) {
      header.push_back({column, column == "tiles" ? TColumnKind::Integer : TColumnKind::Figure});
    }
  }
  if (columns.spectrum) {
    for (const char* column : {"peak_v", "period_v_px", "peak_h", "period_h_px", "excess_v_db", "excess_h_db"}) {
      // With no kind given, the column takes the default of TTableColumn, Figure.
      header.push_back({column});
    }
  }
  return header;
}

std::string TableHeaderLine(TTableColumns columns) {
  std::string header;
  for (const TTableColumn& column : TableColumnsOf(columns)) {
    if (!header.empty()) header += ',';
    header += column.name;
  }
  return header + "\n";
}

std::string CsvField(const std::string& text) {
  // Text without special characters, blank text included, passes unchanged. Otherwise a,"b"
  // becomes "a,""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::vector<TTableField> TableFields(const std::string& file, const TImageMeasurement& measurement,
                                     const std::optional<TImageRegion>& region, TTableColumns columns,
                                     bool withValues) {
  // A depth of zero or less counts as unknown and leaves the bits column blank.
  const int bits = measurement.profile.bitsPerSample;
  std::vector<TTableField> fields = {Text(file), Text(OutcomeField(measurement)), Integer(measurement.width),
                                     Integer(measurement.height),
                                     Integer(bits > 0 ? std::optional<std::int64_t>(bits) : std::nullopt),
                                     Text(region ? RegionText(*region) : "")};
  const auto append = [&fields](std::vector<TTableField> more) {
    fields.insert(fields.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  append(NumberFields(measurement, withValues));
  if (columns.tiles) append(TileFields(measurement, withValues));
  if (columns.spectrum) append(PeakFields(measurement, withValues));
  return fields;
}

std::string TableLine(const std::vector<TTableField>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The index decides on the comma, not whether the line is still empty, so a blank first field
    // keeps its separator.
    if (i > 0) line += ',';
    line += CsvField(fields[i].text);
  }
  return line + "\n";
}

std::string TableLine(const std::string& file, const TImageMeasurement& measurement,
                      const std::optional<TImageRegion>& region, TTableColumns columns) {
  return TableLine(TableFields(file, measurement, region, columns));
}

}  // namespace mottlex

// One image's row of the table, and the table's header: as the text the
// table file holds and, for the callers that hand numbers on (the Python
// module), as values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/ImageRegion.h"
#include "stats/NoiseProfile.h"

namespace mottlex {

// What a table run learnt of one image.
struct TImageMeasurement {
  bool failed = false;
  std::string message;  // why it failed
  // The size the run showed: the measured size, or the image's when the run
  // failed after reading it.
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  TNoiseProfile profile;  // its numbers count only when profile.measured
};

// The columns a table adds after the grain lengths.
struct TTableColumns {
  bool tiles = false;     // the tile summary's columns
  bool spectrum = false;  // the strongest peak of each direction:
                          // peak_v,period_v_px,peak_h,period_h_px,
                          // excess_v_db,excess_h_db
};

enum class TColumnKind {
  Text,     // file, outcome, region
  Integer,  // width, height, bits, tiles
  Figure,   // every other: a number with its fixed decimals
};

struct TTableColumn {
  std::string name;
  TColumnKind kind = TColumnKind::Figure;
};

// The header's columns, in order.
std::vector<TTableColumn> TableColumnsOf(TTableColumns columns = {});

// The header line, LF-ended.
std::string TableHeaderLine(TTableColumns columns = {});

// One field of a row: its text in the table (empty where it has none) and,
// for a figure with values asked for, the nearest double to its exact value
// (NaN where the text is empty or "> L", a grain length past the last lag).
// Grain lengths and peaks are values of their own, not exact rationals:
// their doubles are the ones the text is printed from.
struct TTableField {
  std::string text;
  double value = 0;
};

// The fields of the image at `file` (as given), with the columns of the
// header (the peak fields empty when the image has no spectrum or a
// direction no peak).
std::vector<TTableField> TableFields(const std::string& file, const TImageMeasurement& measurement,
                                     const std::optional<TImageRegion>& region, TTableColumns columns = {},
                                     bool withValues = false);

// `text` as one field: quoted (inner quotes doubled) when it holds a comma,
// a quote or a line break.
std::string CsvField(const std::string& text);

// The fields as the table's line, LF-ended.
std::string TableLine(const std::vector<TTableField>& fields);

// The line for the image at `file`: TableLine of its fields.
std::string TableLine(const std::string& file, const TImageMeasurement& measurement,
                      const std::optional<TImageRegion>& region, TTableColumns columns = {});

}  // namespace mottlex

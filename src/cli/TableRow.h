// One image's line of the table, and the table's header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// The header line, LF-ended.
std::string TableHeaderLine(TTableColumns columns = {});

// `text` as one field: quoted (inner quotes doubled) when it holds a comma,
// a quote or a line break.
std::string CsvField(const std::string& text);

// The line for the image at `file` (as given), LF-ended, with the columns
// of the header (the peak fields empty when the image has no spectrum or a
// direction no peak).
std::string TableLine(const std::string& file, const TImageMeasurement& measurement,
                      const std::optional<TImageRegion>& region, TTableColumns columns = {});

}  // namespace mottlex

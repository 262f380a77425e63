// One image of a table measured on the calling thread: through the core's
// run with the caller's own pixel store, a reporter of its own and no file
// shared with any other thread.
#pragma once

#include <optional>
#include <string>

#include "image/ImageRegion.h"
#include "image/ImageStore.h"
#include "image/TileGrid.h"
#include "stats/NoiseSpectrum.h"
#include "Outcomes.h"
#include "RunReporter.h"
#include "output/TableRow.h"

namespace mottlex {

struct TTableSettings {
  int grainLags = 64;                    // the lag up to which grain lengths are sought
  std::optional<TImageRegion> region;
  std::optional<std::string> eachFolder;  // where each image's result file goes
  std::optional<TTileSize> tiles;             // the tile summary's columns, with this size
  std::optional<TSpectrumSettings> spectrum;  // the peak columns

  TTableColumns Columns() const { return {tiles.has_value(), spectrum.has_value()}; }
};

// `file` measured with `store` (a loaded bitmap's pixels); never throws for a
// failed image: the failure is in the measurement. Nothing is written but
// the --each result file.
TImageMeasurement MeasureForTable(const std::string& file, const TTableSettings& settings, TGrayImage& store);

// The result file an image gets under --each: DIR/<its file name>.csv.
std::string EachResultFile(const std::string& folder, const std::string& file);

}  // namespace mottlex

// The core's results as the module hands them to Python: columns of numpy
// arrays in dicts, one per table (the lags, the tiles, a spectrum's bins and
// peaks, the repeat split's lags). Each table's columns are listed once, so a
// new field of the core is one line here.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <vector>

#include "stats/ExactFigures.h"
#include "stats/NoiseProfile.h"
#include "stats/NoiseSpectrum.h"
#include "stats/RepeatProfile.h"
#include "stats/TileMap.h"

namespace mottlex::python {

// lag, sd, ratio, n of one direction.
pybind11::dict LagColumns(const std::vector<TExactLag>& lags);

// A direction's grain length: (pixels, micrometres, the last lag sought),
// NaN for pixels not reached by then and for micrometres without a
// resolution; None without one (an image without noise).
pybind11::object GrainTuple(const std::optional<TGrainLength>& grain, int lastLag, double pixelsPerMetre);

// The tile table (row, col, x, y, width, height, count, mean, sd, ratio1_v,
// ratio1_h) and the tiles' layout and summary.
pybind11::dict TileMapDict(const TTileMap& map);

// A direction's segments, bins (k, freq_cpp, freq_cpmm, power) and peaks.
pybind11::dict SpectrumDict(const TDirectionSpectrum& spectrum);

// The split of repeat scans: its overall figures, notes and means, and each
// direction's lags (lag, sd_t, ratio_t, sd_f, ratio_f).
pybind11::dict RepeatDict(const TRepeatProfile& split);

}  // namespace mottlex::python

/*
 * Turns the core's measurement structs into Python dicts whose tables are dicts of numpy arrays. A
 * table is driven by a static array of column entries: Columns walks the entries, and Column calls
 * an entry's function once per row to fill a new array. Where a row needs more than one object, a
 * small row struct pairs pointers to the parent and the element, so the parent has to stay alive
 * until the arrays are filled. The arrays hold copies, so the finished dicts no longer depend on
 * the structs. All of this creates Python objects and therefore needs the interpreter's lock.
 */
#include "Columns.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>

#include "output/RepeatTable.h"
#include "stats/NoiseProfile.h"

namespace py = pybind11;

namespace mottlex::python {
namespace {

// Stands for a missing figure, so that a float64 column keeps its type where a None would force an
// object array. It must not reach a whole-number column: converting NaN to int64 is undefined.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Builds a one-dimensional array of `size` cells, with value(i) converted to T in cell i. A size
// of zero gives an empty array that still has its dtype, so an empty table keeps its column types.
template <class T, class TValue>
py::array_t<T> Column(std::size_t size, TValue value) {
  py::array_t<T> column(static_cast<py::ssize_t>(size));
  // The unchecked view skips the bounds check on each access; the loop below stays within the size
  // the array was made with.
  auto cells = column.template mutable_unchecked<1>();
  for (std::size_t i = 0; i < size; ++i) cells(static_cast<py::ssize_t>(i)) = static_cast<T>(value(i));
  return column;
}

// One column of a table of `TRow`s: its name and whether it holds whole
// numbers (int64) or figures (float64).
template <class TRow>
struct TColumn {
  const char* name;
  // Picks the array's dtype, not the getter's type: the getter returns double either way, so whole
  // numbers are exact up to 2^53.
  bool whole;
  // A plain function pointer, which a lambda converts to only if it captures nothing. Anything a
  // getter needs must therefore be reachable from the row itself.
  double (*value)(const TRow&);
};

// Makes one array per entry, each as long as `rows`, so the columns line up by index. The array's
// length is deduced from the reference parameter, so adding an entry needs no count changed. The
// dict keeps the order of the entries, and a repeated name would overwrite the earlier column.
template <class TRow, std::size_t kColumns>
py::dict Columns(const std::vector<TRow>& rows, const TColumn<TRow> (&columns)[kColumns]) {
  py::dict table;
  for (const TColumn<TRow>& column : columns) {
    // Captures by reference, which is enough because Column has finished calling it before the
    // loop moves to the next entry.
    const auto value = [&](std::size_t i) { return column.value(rows[i]); };
    if (column.whole) table[column.name] = Column<std::int64_t>(rows.size(), value);
    else table[column.name] = Column<double>(rows.size(), value);
  }
  return table;
}

// Brings a figure that may be absent into a float column: an empty optional becomes NaN, a present
// value passes unchanged.
double Optional(const std::optional<double>& value) { return value.value_or(kNone); }

// ---- Lags ---------------------------------------------------------------------

const TColumn<TExactLag> kLagColumns[] = {
    {"lag", true, [](const TExactLag& lag) { return double(lag.lag); }},
    {"sd", false, [](const TExactLag& lag) { return lag.deviation; }},
    {"ratio", false, [](const TExactLag& lag) { return lag.ratio; }},
    {"n", true, [](const TExactLag& lag) { return double(lag.count); }},
};

// ---- Tiles --------------------------------------------------------------------

// A tile with its place, for the tile table's rows.
struct TPlacedTile {
  // Not owned. The tile's position and size are worked out from the map when the columns are read.
  const TTileMap* map;
  // Counts tiles row by row from 0. With 5 columns, index 7 is row 7 / 5 = 1 and column 7 % 5 = 2.
  std::int64_t index;
  // Kept by value because TileMapDict computes it per tile; four or more columns then read it
  // without computing it again.
  TTileValues values;
};

// The x and y entries add the map's origin to the tile's own offset, so a tile at offset 20 in a
// map with origin 100 is reported at 120.
const TColumn<TPlacedTile> kTileColumns[] = {
    {"row", true, [](const TPlacedTile& t) { return double(t.index / t.map->grid.columns); }},
    {"col", true, [](const TPlacedTile& t) { return double(t.index % t.map->grid.columns); }},
    {"x", true, [](const TPlacedTile& t) { return double(t.map->originX + t.map->X(t.index)); }},
    {"y", true, [](const TPlacedTile& t) { return double(t.map->originY + t.map->Y(t.index)); }},
    {"width", true, [](const TPlacedTile& t) { return double(t.map->grid.tileWidth); }},
    {"height", true, [](const TPlacedTile& t) { return double(t.map->grid.tileHeight); }},
    {"count", true, [](const TPlacedTile& t) { return double(t.values.count); }},
    {"mean", false, [](const TPlacedTile& t) { return t.values.mean; }},
    {"sd", false, [](const TPlacedTile& t) { return t.values.deviation; }},
    {"ratio1_v", false, [](const TPlacedTile& t) { return t.values.ratioVertical; }},
    {"ratio1_h", false, [](const TPlacedTile& t) { return t.values.ratioHorizontal; }},
};

// The values here are converted by their own C++ types, not through double as in the columns.
py::dict SummaryDict(const TTileMap& map) {
  const TTileSummaryValues summary = TileSummaryValuesOf(map);
  py::dict dict;
  dict["tiles"] = summary.tiles;
  dict["mean_of_means"] = summary.meanOfMeans;
  dict["sd_of_means"] = summary.deviationOfMeans;
  dict["sd_rms"] = summary.deviationRms;
  dict["sd_min"] = summary.lowestDeviation;
  dict["sd_max"] = summary.highestDeviation;
  dict["sd_max_over_min"] = summary.highestOverLowest;
  dict["sd_min_tile"] = summary.lowestTile;
  dict["sd_max_tile"] = summary.highestTile;
  return dict;
}

// ---- Spectra ------------------------------------------------------------------

struct TBin {
  // Not owned; it supplies the frequency conversion and the arrays that `k` indexes.
  const TDirectionSpectrum* spectrum;
  int k;
};

// Bin k has the same index in `power` and, as far as that reaches, in `background`. The k values
// come from a loop over the size of `power`, which is why the power entry reads without a check.
const TColumn<TBin> kBinColumns[] = {
    {"k", true, [](const TBin& bin) { return double(bin.k); }},
    {"freq_cpp", false, [](const TBin& bin) { return bin.spectrum->FrequencyOf(bin.k); }},
    {"freq_cpmm", false,
     [](const TBin& bin) { return Optional(bin.spectrum->PerMillimetre(bin.spectrum->FrequencyOf(bin.k))); }},
    {"power", false, [](const TBin& bin) { return bin.spectrum->power[static_cast<std::size_t>(bin.k)]; }},
    {"background", false,
     [](const TBin& bin) {
       const auto k = static_cast<std::size_t>(bin.k);
       // The background may be shorter than the power. With 5 powers and 3 background values, bins
       // 3 and 4 get NaN, so the column keeps the length of the others.
       return k < bin.spectrum->background.size() ? bin.spectrum->background[k] : kNone;
     }},
};

// A peak travels with its spectrum because the conversions to millimetres are made by the
// spectrum, not by the peak.
struct TPeak {
  const TDirectionSpectrum* spectrum;
  const TSpectrumPeak* peak;
};

// The pixel figures come straight from the peak. Their millimetre counterparts are NaN where the
// spectrum's conversion yields no value.
const TColumn<TPeak> kPeakColumns[] = {
    {"bin", true, [](const TPeak& p) { return double(p.peak->bin); }},
    {"first_bin", true, [](const TPeak& p) { return double(p.peak->firstBin); }},
    {"last_bin", true, [](const TPeak& p) { return double(p.peak->lastBin); }},
    {"freq_cpp", false, [](const TPeak& p) { return p.peak->frequency; }},
    {"freq_cpmm", false, [](const TPeak& p) { return Optional(p.spectrum->PerMillimetre(p.peak->frequency)); }},
    {"period_px", false, [](const TPeak& p) { return p.peak->PeriodPixels(); }},
    {"period_mm", false, [](const TPeak& p) { return Optional(p.spectrum->Millimetres(p.peak->PeriodPixels())); }},
    {"power", false, [](const TPeak& p) { return p.peak->power; }},
    {"amplitude", false, [](const TPeak& p) { return p.peak->amplitude; }},
    {"excess_db", false, [](const TPeak& p) { return p.peak->excessDb; }},
    {"variance_share", false, [](const TPeak& p) { return p.peak->varianceShare; }},
};

// ---- Repeat scans -------------------------------------------------------------

// A split figure as a number: its root (0 for a variance below zero), NaN
// when it has no value.
double SplitValue(const TSplitFigure& figure) { return figure.Value(); }

struct TSplitLag {
  int lag;
  // Points into the split's own lag list, at the direction SplitDirection was asked for.
  const TSplitLagDirection* direction;
};

const TColumn<TSplitLag> kSplitColumns[] = {
    {"lag", true, [](const TSplitLag& l) { return double(l.lag); }},
    {"sd_t", false, [](const TSplitLag& l) { return SplitValue(l.direction->temporal); }},
    {"ratio_t", false, [](const TSplitLag& l) { return SplitValue(l.direction->temporalRatio); }},
    {"sd_f", false, [](const TSplitLag& l) { return SplitValue(l.direction->fixed); }},
    {"ratio_f", false, [](const TSplitLag& l) { return SplitValue(l.direction->fixedRatio); }},
};

// The member pointer chooses the vertical or horizontal half of each lag, so both directions share
// one loop and one column list.
py::dict SplitDirection(const TRepeatProfile& split, const TSplitLagDirection TRepeatLag::*direction) {
  std::vector<TSplitLag> lags;
  // The loop variable must stay a reference: a copy would leave the stored address pointing at an
  // object gone after the iteration.
  for (const TRepeatLag& lag : split.lags) lags.push_back({lag.lag, &(lag.*direction)});
  return Columns(lags, kSplitColumns);
}


}  // namespace

py::dict LagColumns(const std::vector<TExactLag>& lags) { return Columns(lags, kLagColumns); }

// The three outcomes differ: no grain gives None, a length reached gives its pixels, and one not
// reached gives NaN pixels. With 3.5 pixels reached, no micrometre value and a last lag of 64, the
// tuple is (3.5, nan, 64).
py::object GrainTuple(const std::optional<TGrainLength>& grain, int lastLag, double pixelsPerMetre) {
  if (!grain) return py::none();
  return py::make_tuple(grain->reached ? grain->pixels : kNone, Optional(GrainMicrometres(*grain, pixelsPerMetre)),
                        lastLag);
}

py::dict TileMapDict(const TTileMap& map) {
  std::vector<TPlacedTile> tiles;
  tiles.reserve(map.tiles.size());
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(map.tiles.size()); ++i) {
    // The position in the loop is also the tile's index in the map, from which the row and column
    // entries are derived.
    tiles.push_back({&map, i, TileValuesOf(map, i)});
  }
  py::dict dict;
  dict["tile_width"] = map.grid.tileWidth;
  dict["tile_height"] = map.grid.tileHeight;
  dict["columns"] = map.grid.columns;
  dict["rows"] = map.grid.rows;
  dict["left_out"] = map.grid.PartialTiles();
  dict["right_over"] = map.grid.rightOver;
  dict["bottom_over"] = map.grid.bottomOver;
  dict["table"] = Columns(tiles, kTileColumns);
  dict["summary"] = SummaryDict(map);
  return dict;
}

py::dict SpectrumDict(const TDirectionSpectrum& spectrum) {
  std::vector<TBin> bins;
  for (int k = 0; k < static_cast<int>(spectrum.power.size()); ++k) bins.push_back({&spectrum, k});
  std::vector<TPeak> peaks;
  // Takes addresses of elements in spectrum.peaks, which stay valid because the spectrum is const
  // and outlives the Columns call below.
  for (const TSpectrumPeak& peak : spectrum.peaks) peaks.push_back({&spectrum, &peak});
  py::dict dict;
  dict["segment"] = spectrum.segmentLength;
  dict["segments"] = spectrum.segments;
  dict["bins"] = Columns(bins, kBinColumns);
  dict["rises_at_segment_length"] = spectrum.risesAtSegmentLength;
  dict["peaks"] = Columns(peaks, kPeakColumns);
  return dict;
}

py::dict RepeatDict(const TRepeatProfile& split) {
  py::dict dict;
  py::list means;
  // The means are held as exact fractions; Python gets the double nearest to each.
  for (const TExactRational& mean : split.means) means.append(NearestDouble(mean));
  dict["scans"] = split.Scans();
  dict["width"] = split.width;
  dict["height"] = split.height;
  dict["means"] = means;
  dict["mean_spread"] = NearestDouble(split.meanSpread);
  dict["largest_pixel_difference"] = split.largestPixelDifference;
  dict["temporal"] = SplitValue(split.temporal);
  dict["fixed"] = SplitValue(split.fixed);
  dict["total"] = SplitValue(split.total);
  dict["fixed_below_zero"] = split.fixed.BelowZero();
  dict["vertical"] = SplitDirection(split, &TRepeatLag::vertical);
  dict["horizontal"] = SplitDirection(split, &TRepeatLag::horizontal);
  // The number of lags serves as the last lag sought, which holds as long as the list starts at
  // lag 1 and has no gaps.
  const int lastLag = static_cast<int>(split.lags.size());
  // Vertical goes with the resolution in y and horizontal with that in x. Exchanging them would
  // give wrong micrometres wherever the two resolutions differ.
  dict["grain_temporal"] = py::make_tuple(GrainTuple(split.temporalGrainVertical, lastLag, split.pixelsPerMetreY),
                                          GrainTuple(split.temporalGrainHorizontal, lastLag, split.pixelsPerMetreX));
  dict["grain_fixed"] = py::make_tuple(GrainTuple(split.fixedGrainVertical, lastLag, split.pixelsPerMetreY),
                                       GrainTuple(split.fixedGrainHorizontal, lastLag, split.pixelsPerMetreX));
  dict["notes"] = split.notes;
  dict["english_notes"] = split.englishNotes;
  return dict;
}

}  // namespace mottlex::python

/*
 * Turns the integer sums of each tile into means, deviations and ratios without rounding on the
 * way. TTileMap rebuilds a tile's windows from its compact sums, TileExactOf and SummaryExactOf
 * make exact rationals from them, and each figure is rounded once, when it is read as text or as a
 * double. TileMean and TileDeviation skip the rationals and work in long double.
 */
#include "stats/TileMap.h"

#include <cmath>
#include <limits>
#include <utility>

#include "stats/ExactDecimal.h"

namespace mottlex {
namespace {

constexpr int kDecimals = 5;

// n S2 - S1^2 of a tile's samples: n (n - 1) times its variance, exact.
TExactSum ScaledVariance(const TWindowSums& window) {
  // The count is converted first, so that the product is formed in TExactSum. For the samples 1
  // and 3: 2 * 10 - 4 * 4 = 4, which is 2 * 1 times their variance of 2.
  return TExactSum{window.count} * window.sumOfSquares - window.sum * window.sum;
}

TExactRational Rational(TExactSum numerator, TExactSum denominator) {
  // The division has no guard of its own: callers must rule out a zero denominator, as
  // SummaryExactOf does for the lowest deviation.
  TExactRational value = ExactRationalOf(numerator) / ExactRationalOf(denominator);
  value.canonicalize();
  return value;
}

// A figure kept exact until it is printed or handed on as a number: its
// value, or its square for a deviation or a ratio of deviations; none where
// it has no value.
struct TExactFigure {
  // Holds the square when `root` is set, so that the root is taken together with the one rounding
  // and not before it.
  TExactRational exact;
  bool root = false;
  bool present = true;

  static TExactFigure Plain(TExactRational value) { return {std::move(value), false, true}; }
  static TExactFigure Root(TExactRational square) { return {std::move(square), true, true}; }
  static TExactFigure None() { return {0, false, false}; }

  std::string Text() const {
    if (!present) return "";
    return root ? RootDecimal(exact, kDecimals) : ExactDecimal(exact, kDecimals);
  }
  double Value() const {
    if (!present) return std::numeric_limits<double>::quiet_NaN();
    return root ? NearestRootDouble(exact) : NearestDouble(exact);
  }
};

TExactFigure RatioOf(const TWindowSums& lag, const TExactRational& variance) {
  // A tile one row high has no vertical pairs, and a flat tile has no deviation to divide by; both
  // give a figure without a value, not a zero.
  if (lag.count < 2 || variance == 0) return TExactFigure::None();
  // The quotient of two variances is the square of the ratio: a lag variance of 1 over a variance
  // of 4 is kept as 1/4 and read as 0.5.
  return TExactFigure::Root(LagVarianceOf(lag) / variance);
}

struct TTileExact {
  std::int64_t count = 0;
  TExactFigure mean, deviation, ratioVertical, ratioHorizontal;
};

TTileExact TileExactOf(const TTileMap& map, std::int64_t index) {
  const TWindowSums samples = map.Samples(index);
  const TExactRational variance = VarianceOf(samples);
  return {samples.count, TExactFigure::Plain(Rational(samples.sum, samples.count)), TExactFigure::Root(variance),
          RatioOf(map.Vertical(index), variance), RatioOf(map.Horizontal(index), variance)};
}

struct TSummaryExact {
  std::int64_t tiles = 0;
  TExactFigure meanOfMeans, deviationRms, deviationOfMeans, lowestDeviation, highestDeviation, highestOverLowest;
  std::int64_t lowestTile = 0;
  std::int64_t highestTile = 0;
};

TSummaryExact SummaryExactOf(const TTileMap& map) {
  TSummaryExact summary;
  summary.tiles = static_cast<std::int64_t>(map.tiles.size());
  // Leaves before the divisions by the number of tiles below.
  if (summary.tiles == 0) return summary;
  const TExactSum n = std::int64_t{map.grid.tileWidth} * map.grid.tileHeight;
  // The tile sums as the values of one window: their variance over n^2 is
  // the variance of the tile means.
  TWindowSums tileSums;
  TExactSum scaledVariances = 0;
  // A scaled variance is never negative, so -1 marks "none yet" and the first tile replaces both,
  // even a flat one.
  TExactSum lowest = -1, highest = -1;
  for (std::int64_t i = 0; i < summary.tiles; ++i) {
    const TWindowSums samples = map.Samples(i);
    ++tileSums.count;
    tileSums.sum += samples.sum;
    tileSums.sumOfSquares += samples.sum * samples.sum;
    const TExactSum scaled = ScaledVariance(samples);
    scaledVariances += scaled;
    // All tiles have the same n, so the scaled variances order them as their deviations would. The
    // strict comparisons keep the first tile where several are equal.
    if (lowest < 0 || scaled < lowest) lowest = scaled, summary.lowestTile = i;
    if (scaled > highest) highest = scaled, summary.highestTile = i;
  }
  const TExactSum tiles = summary.tiles;
  // Two tiles of 4 pixels with sums 40 and 48 give 88 / 8 = 11, the mean of their means 10 and 12.
  summary.meanOfMeans = TExactFigure::Plain(Rational(tileSums.sum, tiles * n));
  summary.deviationRms = TExactFigure::Root(Rational(scaledVariances, tiles * n * (n - 1)));
  // With the same two tiles the sums 40 and 48 have variance 32, and 32 / 16 = 2 is the variance
  // of 10 and 12. One tile alone has no such spread.
  summary.deviationOfMeans = tiles >= 2 ? TExactFigure::Root(VarianceOf(tileSums) / ExactRationalOf(n * n))
                                        : TExactFigure::None();
  summary.lowestDeviation = TExactFigure::Root(Rational(lowest, n * (n - 1)));
  summary.highestDeviation = TExactFigure::Root(Rational(highest, n * (n - 1)));
  // The common divisor n (n - 1) cancels, so the scaled variances are divided directly.
  summary.highestOverLowest = lowest > 0 ? TExactFigure::Root(Rational(highest, lowest)) : TExactFigure::None();
  return summary;
}

}  // namespace

std::int32_t TTileMap::X(std::int64_t index) const {
  // With 5 columns of tiles 64 pixels wide, index 7 is column 2 and starts at x = 128; Y finds it
  // in row 1.
  return static_cast<std::int32_t>(index % grid.columns) * grid.tileWidth;
}

std::int32_t TTileMap::Y(std::int64_t index) const {
  return static_cast<std::int32_t>(index / grid.columns) * grid.tileHeight;
}

TWindowSums TTileMap::Samples(std::int64_t index) const {
  const TTileSums& tile = tiles[static_cast<std::size_t>(index)];
  // One factor is widened first, so that the count is multiplied in 64 bits.
  return {std::int64_t{grid.tileWidth} * grid.tileHeight, tile.sum, tile.squares};
}

TWindowSums TTileMap::Vertical(std::int64_t index) const {
  const TTileSums& tile = tiles[static_cast<std::size_t>(index)];
  // Pairs that would cross the tile's lower edge do not count: a 64 x 64 tile has 64 * 63 = 4032
  // vertical pairs. Horizontal drops one column in the same way.
  return {std::int64_t{grid.tileWidth} * (grid.tileHeight - 1), tile.verticalSum, tile.verticalSquares};
}

TWindowSums TTileMap::Horizontal(std::int64_t index) const {
  const TTileSums& tile = tiles[static_cast<std::size_t>(index)];
  return {std::int64_t{grid.tileWidth - 1} * grid.tileHeight, tile.horizontalSum, tile.horizontalSquares};
}

TTileSums TileSumsOf(const TNoiseSums& sums) {
  TTileSums tile;
  tile.sum = static_cast<std::int64_t>(sums.overall.sum);
  tile.squares = static_cast<std::uint64_t>(sums.overall.sumOfSquares);
  // Entry 1 is lag 1. Sums gathered without lags leave the pair sums at zero.
  if (sums.Lags() >= 1) {
    tile.verticalSum = static_cast<std::int64_t>(sums.vertical[1].sum);
    tile.verticalSquares = static_cast<std::uint64_t>(sums.vertical[1].sumOfSquares);
    tile.horizontalSum = static_cast<std::int64_t>(sums.horizontal[1].sum);
    tile.horizontalSquares = static_cast<std::uint64_t>(sums.horizontal[1].sumOfSquares);
  }
  return tile;
}

TTileFigures TileFiguresOf(const TTileMap& map, std::int64_t index) {
  const TTileExact tile = TileExactOf(map, index);
  return {tile.count, tile.mean.Text(), tile.deviation.Text(), tile.ratioVertical.Text(),
          tile.ratioHorizontal.Text()};
}

TTileValues TileValuesOf(const TTileMap& map, std::int64_t index) {
  const TTileExact tile = TileExactOf(map, index);
  return {tile.count, tile.mean.Value(), tile.deviation.Value(), tile.ratioVertical.Value(),
          tile.ratioHorizontal.Value()};
}

double TileMean(const TTileMap& map, std::int64_t index) {
  const TWindowSums samples = map.Samples(index);
  return static_cast<double>(static_cast<long double>(samples.sum) / samples.count);
}

double TileDeviation(const TTileMap& map, std::int64_t index) {
  const TWindowSums samples = map.Samples(index);
  const long double n = samples.count;
  return static_cast<double>(std::sqrt(static_cast<long double>(ScaledVariance(samples)) / (n * (n - 1))));
}

TTileSummary TileSummaryOf(const TTileMap& map) {
  const TSummaryExact exact = SummaryExactOf(map);
  return {exact.tiles,
          exact.meanOfMeans.Text(),
          exact.deviationRms.Text(),
          exact.deviationOfMeans.Text(),
          exact.lowestDeviation.Text(),
          exact.highestDeviation.Text(),
          exact.highestOverLowest.Text(),
          exact.lowestTile,
          exact.highestTile};
}

TTileSummaryValues TileSummaryValuesOf(const TTileMap& map) {
  const TSummaryExact exact = SummaryExactOf(map);
  return {exact.tiles,
          exact.meanOfMeans.Value(),
          exact.deviationRms.Value(),
          exact.deviationOfMeans.Value(),
          exact.lowestDeviation.Value(),
          exact.highestDeviation.Value(),
          exact.highestOverLowest.Value(),
          exact.lowestTile,
          exact.highestTile};
}

}  // namespace mottlex

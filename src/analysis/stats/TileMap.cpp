#include "stats/TileMap.h"

#include <cmath>

#include "stats/ExactDecimal.h"

namespace mottlex {
namespace {

constexpr int kDecimals = 5;

// n S2 - S1^2 of a tile's samples: n (n - 1) times its variance, exact.
TExactSum ScaledVariance(const TWindowSums& window) {
  return TExactSum{window.count} * window.sumOfSquares - window.sum * window.sum;
}

std::string RatioText(const TWindowSums& lag, const TExactRational& variance) {
  if (lag.count < 2 || variance == 0) return "";
  return RootDecimal(LagVarianceOf(lag) / variance, kDecimals);
}

TExactRational Rational(TExactSum numerator, TExactSum denominator) {
  TExactRational value = ExactRationalOf(numerator) / ExactRationalOf(denominator);
  value.canonicalize();
  return value;
}

}  // namespace

std::int32_t TTileMap::X(std::int64_t index) const {
  return static_cast<std::int32_t>(index % grid.columns) * grid.tileWidth;
}

std::int32_t TTileMap::Y(std::int64_t index) const {
  return static_cast<std::int32_t>(index / grid.columns) * grid.tileHeight;
}

TWindowSums TTileMap::Samples(std::int64_t index) const {
  const TTileSums& tile = tiles[static_cast<std::size_t>(index)];
  return {std::int64_t{grid.tileWidth} * grid.tileHeight, tile.sum, tile.squares};
}

TWindowSums TTileMap::Vertical(std::int64_t index) const {
  const TTileSums& tile = tiles[static_cast<std::size_t>(index)];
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
  if (sums.Lags() >= 1) {
    tile.verticalSum = static_cast<std::int64_t>(sums.vertical[1].sum);
    tile.verticalSquares = static_cast<std::uint64_t>(sums.vertical[1].sumOfSquares);
    tile.horizontalSum = static_cast<std::int64_t>(sums.horizontal[1].sum);
    tile.horizontalSquares = static_cast<std::uint64_t>(sums.horizontal[1].sumOfSquares);
  }
  return tile;
}

TTileFigures TileFiguresOf(const TTileMap& map, std::int64_t index) {
  const TWindowSums samples = map.Samples(index);
  const TExactRational variance = VarianceOf(samples);
  TTileFigures figures;
  figures.count = samples.count;
  figures.mean = ExactDecimal(Rational(samples.sum, samples.count), kDecimals);
  figures.deviation = RootDecimal(variance, kDecimals);
  figures.ratioVertical = RatioText(map.Vertical(index), variance);
  figures.ratioHorizontal = RatioText(map.Horizontal(index), variance);
  return figures;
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
  TTileSummary summary;
  summary.tiles = static_cast<std::int64_t>(map.tiles.size());
  if (summary.tiles == 0) return summary;
  const TExactSum n = std::int64_t{map.grid.tileWidth} * map.grid.tileHeight;
  // The tile sums as the values of one window: their variance over n^2 is
  // the variance of the tile means.
  TWindowSums tileSums;
  TExactSum scaledVariances = 0;
  TExactSum lowest = -1, highest = -1;
  for (std::int64_t i = 0; i < summary.tiles; ++i) {
    const TWindowSums samples = map.Samples(i);
    ++tileSums.count;
    tileSums.sum += samples.sum;
    tileSums.sumOfSquares += samples.sum * samples.sum;
    const TExactSum scaled = ScaledVariance(samples);
    scaledVariances += scaled;
    if (lowest < 0 || scaled < lowest) lowest = scaled, summary.lowestTile = i;
    if (scaled > highest) highest = scaled, summary.highestTile = i;
  }
  const TExactSum tiles = summary.tiles;
  summary.meanOfMeans = ExactDecimal(Rational(tileSums.sum, tiles * n), kDecimals);
  summary.deviationRms = RootDecimal(Rational(scaledVariances, tiles * n * (n - 1)), kDecimals);
  if (tiles >= 2) summary.deviationOfMeans = RootDecimal(VarianceOf(tileSums) / (ExactRationalOf(n * n)), kDecimals);
  summary.lowestDeviation = RootDecimal(Rational(lowest, n * (n - 1)), kDecimals);
  summary.highestDeviation = RootDecimal(Rational(highest, n * (n - 1)), kDecimals);
  if (lowest > 0) summary.highestOverLowest = RootDecimal(Rational(highest, lowest), kDecimals);
  return summary;
}

}  // namespace mottlex

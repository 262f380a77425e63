// The tile map of a run: the exact sums of every whole tile, and the figures
// read from them, each printed digit correctly rounded from the exact value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/TileGrid.h"
#include "stats/NoiseSums.h"

namespace mottlex {

// One tile's sums, compact: a tile holds at most 2^31 - 1 samples of 16
// bits, so every sum (and sum of squares) fits 64 bits.
struct TTileSums {
  std::int64_t sum = 0;
  std::uint64_t squares = 0;
  // The differences x(r, c) - x(r + 1, c) and x(r, c) - x(r, c + 1) of pairs
  // inside the tile.
  std::int64_t verticalSum = 0;
  std::uint64_t verticalSquares = 0;
  std::int64_t horizontalSum = 0;
  std::uint64_t horizontalSquares = 0;

  bool operator==(const TTileSums&) const = default;
};

struct TTileMap {
  TTileSize size;  // as asked for, the default made explicit
  TTileGrid grid;
  // The measured region's top-left pixel in the image; 0, 0 for the whole
  // image. Tiles are placed from the region's corner.
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::vector<TTileSums> tiles;  // row by row from the top-left tile

  std::int64_t Index(std::int32_t row, std::int32_t column) const {
    return std::int64_t{row} * grid.columns + column;
  }
  // Left and top pixel of a tile in the measured image (or region); add the
  // origin for the whole image's coordinates.
  std::int32_t X(std::int64_t index) const;
  std::int32_t Y(std::int64_t index) const;
  // A tile's windows in the sums engine's form.
  TWindowSums Samples(std::int64_t index) const;
  TWindowSums Vertical(std::int64_t index) const;
  TWindowSums Horizontal(std::int64_t index) const;
};

// The tile's sums as the engine hands them back for a tile's own pass.
TTileSums TileSumsOf(const TNoiseSums& sums);

// A tile's figures with five decimals, correctly rounded: the mean, the SD
// (divisor n - 1) and the lag-1 ratios of pairs inside the tile; the ratios
// are empty for a tile without noise (SD 0).
struct TTileFigures {
  std::int64_t count = 0;
  std::string mean;
  std::string deviation;
  std::string ratioVertical;
  std::string ratioHorizontal;
};

TTileFigures TileFiguresOf(const TTileMap& map, std::int64_t index);

// The same figures as the nearest doubles of their exact values; NaN where
// the text is empty.
struct TTileValues {
  std::int64_t count = 0;
  double mean = 0;
  double deviation = 0;
  double ratioVertical = 0;
  double ratioHorizontal = 0;
};

TTileValues TileValuesOf(const TTileMap& map, std::int64_t index);

// The nearest doubles (within a few units of the last place), for plots.
double TileMean(const TTileMap& map, std::int64_t index);
double TileDeviation(const TTileMap& map, std::int64_t index);

// What the tiles say together, five decimals, correctly rounded:
// * the mean of the tile means;
// * the RMS of the tile SDs: the square root of the mean tile variance;
// * the SD of the tile means (divisor tiles - 1; empty for one tile);
// * the lowest and the highest tile SD, the first tile in reading order
//   where each occurs, and highest over lowest (empty when the lowest is 0).
struct TTileSummary {
  std::int64_t tiles = 0;
  std::string meanOfMeans;
  std::string deviationRms;
  std::string deviationOfMeans;
  std::string lowestDeviation;
  std::string highestDeviation;
  std::string highestOverLowest;
  std::int64_t lowestTile = 0;
  std::int64_t highestTile = 0;
};

TTileSummary TileSummaryOf(const TTileMap& map);

// The summary's figures as the nearest doubles of their exact values; NaN
// where the text is empty.
struct TTileSummaryValues {
  std::int64_t tiles = 0;
  double meanOfMeans = 0;
  double deviationRms = 0;
  double deviationOfMeans = 0;
  double lowestDeviation = 0;
  double highestDeviation = 0;
  double highestOverLowest = 0;
  std::int64_t lowestTile = 0;
  std::int64_t highestTile = 0;
};

TTileSummaryValues TileSummaryValuesOf(const TTileMap& map);

}  // namespace mottlex

// How a measured image (or region) is cut into tiles: the tile size as the
// user gives it, the default, and the whole tiles it makes from the top-left
// corner of the picture as displayed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "image/RowReader.h"
#include "Outcomes.h"

namespace mottlex {

// Every tile is at least this many pixels a side, so that it has an SD and a
// pair in each direction.
inline constexpr std::int32_t kMinTileSide = 2;
// At most this many whole tiles: 64-pixel tiles on the largest image the tool
// reads (2^31 - 1 pixels) are fewer. Keeps the tile map's memory bounded.
inline constexpr std::int64_t kMaxTiles = std::int64_t{1} << 19;

enum class TTileUnit {
  Automatic,  // DefaultTileSize of the image
  Pixels,
  Millimetres,
};

// A tile side as asked for: whole pixels, or millimetres turned into pixels
// with the resolution the file states.
struct TTileSize {
  TTileUnit unit = TTileUnit::Automatic;
  double value = 0;
  bool operator==(const TTileSize&) const = default;
};

// 1.27 mm when the file states its resolution, else 64 px: the one default
// of the window and the command line.
TTileSize DefaultTileSize(const TImageInfo& info);

enum class TTileSizeProblem {
  Malformed,
  Zero,
  Negative,
  BelowMinimum,  // 1 px
};

// "64", "64px" or "1.27mm" (digits, a decimal point only for millimetres).
std::variant<TTileSize, TTileSizeProblem> ParseTileSize(const std::string& text);

// What is wrong with a tile size, for a usage message.
std::string TileSizeProblemText(TTileSizeProblem problem);

// "64 px" or "1.27 mm".
std::string TileSizeText(const TTileSize& size);

// The whole tiles of an image: `columns` x `rows` tiles of tileWidth x
// tileHeight pixels from the top-left corner; what is left at the right and
// at the bottom is not measured.
struct TTileGrid {
  std::int32_t tileWidth = 0;
  std::int32_t tileHeight = 0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::int32_t rightOver = 0;   // pixel columns left out at the right
  std::int32_t bottomOver = 0;  // pixel rows left out at the bottom

  std::int64_t Tiles() const { return std::int64_t{columns} * rows; }
  // The partial tiles left out: the last column, the last row, the corner.
  std::int64_t PartialTiles() const;
};

// The tiles `size` makes of an image of `info` (its size: the region's for a
// region), or the refusal: a tile wider or higher than the image, millimetres
// without a resolution, a side below kMinTileSide pixels, too many tiles.
// Millimetres use each direction's resolution (a direction the file leaves
// out takes the other's), rounded to the nearest pixel.
std::variant<TTileGrid, TLoadOutcome> TileGridOf(const TTileSize& size, const TImageInfo& info);

}  // namespace mottlex

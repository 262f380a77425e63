/*
 * Finds the tile under a pixel of the image and words that tile's figures for a status line.
 * TileAt turns image coordinates into an index, and TileText splits such an index back into row
 * and column.
 */
#include "TileText.h"

namespace mottlex {
namespace {

std::string OrNotAvailable(const std::string& figure) { return figure.empty() ? "NA" : figure; }

}  // namespace

std::optional<std::int64_t> TileAt(const TTileMap& map, std::int32_t x, std::int32_t y) {
  // Widened before subtracting, so two 32-bit values cannot overflow.
  const std::int64_t dx = std::int64_t{x} - map.originX, dy = std::int64_t{y} - map.originY;
  const TTileGrid& grid = map.grid;
  // Checked before dividing: division truncates toward zero, so dx = -5 with tiles 64 wide would
  // land in column 0.
  if (dx < 0 || dy < 0 || grid.tileWidth < 1 || grid.tileHeight < 1) return std::nullopt;
  // With originX 10 and tiles 64 wide, x = 150 gives 140 / 64 = column 2.
  const std::int64_t column = dx / grid.tileWidth, row = dy / grid.tileHeight;
  if (column >= grid.columns || row >= grid.rows) return std::nullopt;
  return map.Index(static_cast<std::int32_t>(row), static_cast<std::int32_t>(column));
}

std::string TileText(const TTileMap& map, std::int64_t index) {
  // The index must be one of the map's own, as TileAt returns it. With 5 columns, index 7 reads
  // "tile 1,2".
  const TTileFigures figures = TileFiguresOf(map, index);
  return "tile " + std::to_string(index / map.grid.columns) + "," + std::to_string(index % map.grid.columns) +
         " mean " + figures.mean + " SD " + figures.deviation + " R1 v " + OrNotAvailable(figures.ratioVertical) +
         " h " + OrNotAvailable(figures.ratioHorizontal) + " n " + std::to_string(figures.count);
}

}  // namespace mottlex

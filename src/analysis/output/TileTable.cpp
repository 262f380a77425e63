/*
 * Writes a tile map as text in three forms: a CSV file with one line per tile, summary lines to
 * read, and the summary fields that TableRow.cpp puts into an image's row. Tiles are numbered row
 * by row from zero, and row, column and position are all derived from that index. The figures come
 * from TileFiguresOf and TileSummaryOf already formatted, so the code here only arranges them.
 */
#include "output/TileTable.h"

#include "output/DurableFile.h"

namespace mottlex {
namespace {

// Used for the summary lines only; TileSummaryFields passes a blank figure on as it is, and the
// table cell stays empty.
std::string OrNotAvailable(const std::string& figure) { return figure.empty() ? "NA" : figure; }

// "row 3, col 17 at 1088,192": a tile as the tile table names it.
std::string TilePlace(const TTileMap& map, std::int64_t index) {
  // With 18 columns, index 71 is row 3, col 17, since 3 * 18 + 17 = 71. The map's origin is added
  // to the tile's own offset, as in TileTableLine, so both name the same place.
  return "row " + std::to_string(index / map.grid.columns) + ", col " + std::to_string(index % map.grid.columns) +
         " at " + std::to_string(map.originX + map.X(index)) + "," + std::to_string(map.originY + map.Y(index));
}

std::string SizeLine(const TTileMap& map) {
  const TTileGrid& grid = map.grid;
  std::string line = "Tiles: " + std::to_string(grid.Tiles()) + " (" + std::to_string(grid.columns) + " x " +
                     std::to_string(grid.rows) + ") of " + std::to_string(grid.tileWidth) + " x " +
                     std::to_string(grid.tileHeight) + " px";
  if (map.size.unit == TTileUnit::Millimetres) line += " (" + TileSizeText(map.size) + ")";
  return line;
}

std::string LeftOutLine(const TTileMap& map) {
  const TTileGrid& grid = map.grid;
  if (grid.PartialTiles() == 0) return "Tiles left out: none";
  return "Tiles left out: " + std::to_string(grid.PartialTiles()) + " partial (" + std::to_string(grid.rightOver) +
         " px at the right, " + std::to_string(grid.bottomOver) + " px at the bottom)";
}

}  // namespace

const std::string& TileTableHeader() {
  // Built on the first call and kept, so the returned reference stays valid. Its eleven names
  // follow the order of the fields in TileTableLine.
  static const std::string header = "row,col,x,y,width,height,count,mean,sd,ratio1_v,ratio1_h\n";
  return header;
}

std::string TileTableLine(const TTileMap& map, std::int64_t index) {
  const TTileFigures figures = TileFiguresOf(map, index);
  return std::to_string(index / map.grid.columns) + "," + std::to_string(index % map.grid.columns) + "," +
         std::to_string(map.originX + map.X(index)) + "," + std::to_string(map.originY + map.Y(index)) + "," +
         std::to_string(map.grid.tileWidth) + "," + std::to_string(map.grid.tileHeight) + "," +
         std::to_string(figures.count) + "," + figures.mean + "," + figures.deviation + "," +
         figures.ratioVertical + "," + figures.ratioHorizontal + "\n";
}

// Up to 524288 lines: written in pieces of this size rather than held whole.
constexpr std::size_t kTileTablePiece = 1 << 16;

std::string WriteTileTable(const TTileMap& map, const std::string& path) {
  TDurableFile file(path);
  std::string piece = TileTableHeader();
  bool written = file.Open();
  // A failed open or write ends the loop through `written`, so no further tiles are worked out for
  // a file that cannot be finished.
  for (std::int64_t i = 0; written && i < map.grid.Tiles(); ++i) {
    piece += TileTableLine(map, i);
    if (piece.size() >= kTileTablePiece) {
      written = file.Write(piece);
      piece.clear();
    }
  }
  // Writes what is left since the last full piece, or the header and all lines of a small map, and
  // then commits. Commit is reached only after every write succeeded; on failure the caller gets
  // the file's problem text, on success an empty string.
  if (written && file.Write(piece) && file.Commit()) return "";
  return file.Problem();
}

std::vector<std::string> TileSummaryLines(const TTileMap& map) {
  const TTileSummary summary = TileSummaryOf(map);
  return {
      SizeLine(map),
      LeftOutLine(map),
      "Tile mean - mean: " + summary.meanOfMeans,
      "Tile mean - SD: " + OrNotAvailable(summary.deviationOfMeans),
      "Tile SD - RMS: " + summary.deviationRms,
      "Tile SD - lowest: " + summary.lowestDeviation + " (" + TilePlace(map, summary.lowestTile) + ")",
      "Tile SD - highest: " + summary.highestDeviation + " (" + TilePlace(map, summary.highestTile) + ")",
      "Tile SD - highest / lowest: " + OrNotAvailable(summary.highestOverLowest),
  };
}

const std::vector<std::string>& TileSummaryColumns() {
  // TableColumnsOf picks out the integer column by the name "tiles", and TileSummaryFields fills
  // these columns by position, so names and order are tied to both.
  static const std::vector<std::string> columns = {"tiles", "tile_sd_rms", "tile_mean_sd", "tile_sd_min",
                                                   "tile_sd_max"};
  return columns;
}

std::vector<std::string> TileSummaryFields(const TTileMap* map) {
  if (map == nullptr) return std::vector<std::string>(TileSummaryColumns().size());
  const TTileSummary summary = TileSummaryOf(*map);
  return {std::to_string(summary.tiles), summary.deviationRms, summary.deviationOfMeans, summary.lowestDeviation,
          summary.highestDeviation};
}

}  // namespace mottlex

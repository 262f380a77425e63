// The tile map as text: the command line's tile table (one line per tile),
// the summary it prints after the fields, and the summary columns of table
// mode. Five decimals with "." whatever the locale.
#pragma once

#include <string>
#include <vector>

#include "stats/TileMap.h"

namespace mottlex {

// "row,col,x,y,width,height,count,mean,sd,ratio1_v,ratio1_h" and LF.
const std::string& TileTableHeader();

// One tile's line, LF-ended: its row and column among the tiles (from 0),
// its top-left pixel in the image (the region's origin added), its size, and
// TileFiguresOf's figures (the ratios empty for a tile without noise).
std::string TileTableLine(const TTileMap& map, std::int64_t index);

// Writes the header and every tile's line to `path`; empty, or what went
// wrong, naming the file.
std::string WriteTileTable(const TTileMap& map, const std::string& path);

// The lines printed after the fields: the tiles, the partial tiles left out,
// and the summary figures ("NA" where a figure has no value).
std::vector<std::string> TileSummaryLines(const TTileMap& map);

// Table mode's columns: tiles,tile_sd_rms,tile_mean_sd,tile_sd_min,tile_sd_max.
const std::vector<std::string>& TileSummaryColumns();
// Their values (all empty without a map).
std::vector<std::string> TileSummaryFields(const TTileMap* map);

}  // namespace mottlex

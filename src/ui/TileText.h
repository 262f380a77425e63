// What the profile window's status line says of a tile of the tile map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stats/TileMap.h"

namespace mottlex {

// The whole tile of `map` that holds pixel (x, y) of the image (not of the
// region); none over the strips left out, outside the region or the image.
std::optional<std::int64_t> TileAt(const TTileMap& map, std::int32_t x, std::int32_t y);

// "tile 1,2 mean 123.45678 SD 12.34567 R1 v 1.00000 h 0.98765 n 4096":
// row and column from 0, mean, SD, the lag-1 ratios and the pixel count as
// the tile table has them, "NA" for the ratios of a tile without noise. Single
// spaces: a 16-bit tile's line still fits the status line of the window's
// designed size.
std::string TileText(const TTileMap& map, std::int64_t index);

}  // namespace mottlex

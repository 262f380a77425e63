/*
 * Builds bitmap recipes of known pixels, a sample grid filled from such a recipe, and encoded
 * bytes whose header size is chosen freely.
 */
#include "Fixtures.h"

namespace mottlex::testing {

TBitmapRecipe VerticalStripes() {
  return GrayBitmap(12, 11, [](std::int32_t, std::int32_t c) { return c % 2 == 0 ? 0 : 255; });
}

TBitmapRecipe HorizontalStripes() {
  return GrayBitmap(11, 12, [](std::int32_t r, std::int32_t) { return r % 2 == 0 ? 0 : 255; });
}

TBitmapRecipe Uniform(std::int32_t width, std::int32_t height, std::uint8_t value) {
  return GrayBitmap(width, height, [value](std::int32_t, std::int32_t) { return value; });
}

// Row r of the recipe stays row r of the grid, so the recipe must fit within the grid's cells.
std::unique_ptr<TSampleGrid> GridOf(const TBitmapRecipe& recipe) {
  auto grid = std::make_unique<TSampleGrid>();
  for (std::int32_t r = 0; r < recipe.height; ++r) {
    for (std::int32_t c = 0; c < recipe.width; ++c) {
      grid->cells[r][c] = recipe.pixels[static_cast<std::size_t>(r) * recipe.width + c];
    }
  }
  return grid;
}

std::vector<std::uint8_t> BitmapClaimingSize(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bytes = EncodeBitmap(NoisyBitmap(16, 16));
  // Overwrites only the little-endian width and height, leaving the 16 x 16 pixels as encoded:
  // width 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    bytes[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    bytes[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  return bytes;
}

}  // namespace mottlex::testing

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

std::unique_ptr<TSampleGrid> GridOf(const TBitmapRecipe& recipe) {
  auto grid = std::make_unique<TSampleGrid>();
  for (std::int32_t r = 0; r < recipe.height; ++r) {
    for (std::int32_t c = 0; c < recipe.width; ++c) {
      grid->cells[r][c] = recipe.pixels[static_cast<std::size_t>(r) * recipe.width + c];
    }
  }
  return grid;
}

}  // namespace mottlex::testing

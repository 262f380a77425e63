// Test images used across the suites.
#pragma once

#include <memory>
#include <vector>

#include "BitmapWriter.h"
#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex::testing {

// 12 x 11 (or, turned, 11 x 12) image: even columns (rows) 0, odd ones 255.
TBitmapRecipe VerticalStripes();
TBitmapRecipe HorizontalStripes();

TBitmapRecipe Uniform(std::int32_t width, std::int32_t height, std::uint8_t value);

// A small noisy bitmap whose header claims width x height.
std::vector<std::uint8_t> BitmapClaimingSize(std::uint32_t width, std::uint32_t height);

// A grid on the heap holding the samples of `recipe` in its top-left corner.
std::unique_ptr<TSampleGrid> GridOf(const TBitmapRecipe& recipe);

}  // namespace mottlex::testing

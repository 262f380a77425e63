// Test images used across the suites.
#pragma once

#include <memory>

#include "AnalysisTypes.h"
#include "BitmapWriter.h"

namespace mottlex::testing {

// 12 x 11 (or, turned, 11 x 12) image: even columns (rows) 0, odd ones 255.
TBitmapSpec VerticalStripes();
TBitmapSpec HorizontalStripes();

TBitmapSpec Uniform(std::int32_t width, std::int32_t height, std::uint8_t value);

// A grid on the heap holding the samples of `spec` in its top-left corner.
std::unique_ptr<TSampleGrid> GridOf(const TBitmapSpec& spec);

}  // namespace mottlex::testing

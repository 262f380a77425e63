// An independent, deliberately plain transcription of the noise statistics:
// 21 separate passes with double sums, printf formatting, and the display
// text built from the integer number of ten-thousandths. The fast stage must
// agree with it byte for byte.
#pragma once

#include <string>
#include <vector>

#include "BitmapWriter.h"

namespace mottlex::testing {

struct TLiteralNoise {
  enum class TEnd { NoNoise, Measured, InvalidOp };
  TEnd end = TEnd::Measured;
  std::string file;                // the bytes "resultSD.csv" must hold
  std::vector<std::string> shown;  // "result <slot> <text>", in call order
};

// Measures the samples of `recipe` (store order) as the statistics stage must.
TLiteralNoise LiteralMeasureNoise(const TBitmapRecipe& recipe);

}  // namespace mottlex::testing

// The noise statistics done the plain way: 21 separate passes over the grid
// with double sums, printf formatting, and the display text built from the
// integer number of ten-thousandths. Written apart from the tool's own
// statistics stage, as the reference the tests compare it with byte for byte
// and the yardstick the benchmarks time it against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex {

struct TLiteralNoise {
  enum class TEnd { NoNoise, Measured, InvalidOp };
  struct TShown {
    TResultSlot slot;
    std::string text;  // always with "." as decimal separator
  };
  TEnd end = TEnd::Measured;
  std::string file;           // the bytes "resultSD.csv" must hold
  std::vector<TShown> shown;  // the ratios shown, in call order
};

// Measures the top-left width x height corner of `grid`. On InvalidOp, `file`
// and `shown` hold what came before the first window short of values.
TLiteralNoise LiteralMeasureNoise(const TSampleGrid& grid, int width, int height);

// The same over samples of up to 16 bits, row-major, width x height. Exact
// while the sums stay below 2^53 (16-bit images up to about two million
// pixels).
TLiteralNoise LiteralMeasureNoise(const std::vector<std::uint16_t>& samples, int width, int height);

// The lag deviation of one lag of any length, the same plain way; NaN when
// its window holds fewer than two differences.
double LiteralLagDeviation(const std::vector<std::uint16_t>& samples, int width, int height, int lag, bool vertical);

}  // namespace mottlex

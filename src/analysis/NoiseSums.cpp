#include "NoiseSums.h"

#include <algorithm>

namespace mottlex {
namespace {

// Rows the vertical lags need at once: the current row and the ten above it.
constexpr int kRingRows = kMaxLag + 1;

// Samples are integers 0..255, so int16 holds them and their differences, and
// a row's products of two samples (at most 2000 x 65025) fit in int32. Written
// as plain loops that the compiler turns into packed multiply-adds.
void ConvertRow(const double* cells, int width, std::int16_t* row) {
  for (int c = 0; c < width; ++c) row[c] = static_cast<std::int16_t>(cells[c]);
}

std::int32_t Sum(const std::int16_t* row, int count) {
  std::int32_t sum = 0;
  for (int c = 0; c < count; ++c) sum += row[c];
  return sum;
}

std::int32_t Dot(const std::int16_t* a, const std::int16_t* b, int count) {
  std::int32_t sum = 0;
  for (int c = 0; c < count; ++c) sum += a[c] * b[c];
  return sum;
}

struct TRowTotals {
  std::int64_t sum = 0;
  std::int64_t squares = 0;
};

// Adds one row's horizontal lag sums. For lag j the window of the row covers
// columns 0..W-j-1 against j..W-1, so its sum is (first j samples) - (last j
// samples) and its sum of squares is the row's squares twice, less the squares
// of the first and the last j samples, less twice the lagged products.
void AddHorizontalLags(const std::int16_t* row, int width, std::int64_t rowSquares,
                       std::array<TWindowSums, kMaxLag + 1>& horizontal) {
  std::int64_t headSum = 0, headSquares = 0, tailSum = 0, tailSquares = 0;
  for (int lag = 1; lag <= kMaxLag && lag < width; ++lag) {
    const std::int16_t head = row[lag - 1];
    const std::int16_t tail = row[width - lag];
    headSum += head;
    headSquares += head * head;
    tailSum += tail;
    tailSquares += tail * tail;
    TWindowSums& window = horizontal[lag];
    window.sum += headSum - tailSum;
    window.sumOfSquares += 2 * rowSquares - headSquares - tailSquares -
                           2 * std::int64_t{Dot(row, row + lag, width - lag)};
  }
}

// The vertical lag sums follow from the row totals in the same way, with
// whole rows in place of samples.
void FinishVerticalLags(const TRowTotals* rows, int height, const TRowTotals& all,
                        const std::int64_t* laggedProducts,
                        std::array<TWindowSums, kMaxLag + 1>& vertical) {
  TRowTotals head, tail;
  for (int lag = 1; lag <= kMaxLag && lag < height; ++lag) {
    head.sum += rows[lag - 1].sum;
    head.squares += rows[lag - 1].squares;
    tail.sum += rows[height - lag].sum;
    tail.squares += rows[height - lag].squares;
    vertical[lag].sum = head.sum - tail.sum;
    vertical[lag].sumOfSquares = 2 * all.squares - head.squares - tail.squares - 2 * laggedProducts[lag];
  }
}

}  // namespace

TNoiseSums GatherNoiseSums(const TSampleGrid& grid, std::int32_t width, std::int32_t height) {
  const int w = std::clamp(width, 0, int{kStoreSide});
  const int h = std::clamp(height, 0, int{kStoreSide});
  TNoiseSums sums;

  alignas(64) std::int16_t ring[kRingRows][kStoreSide];
  TRowTotals rows[kStoreSide];
  TRowTotals all;
  std::int64_t laggedProducts[kMaxLag + 1] = {};

  for (int r = 0; r < h; ++r) {
    std::int16_t* row = ring[r % kRingRows];
    ConvertRow(grid.cells[r], w, row);
    rows[r] = {Sum(row, w), Dot(row, row, w)};
    all.sum += rows[r].sum;
    all.squares += rows[r].squares;
    AddHorizontalLags(row, w, rows[r].squares, sums.horizontal);
    for (int lag = 1; lag <= kMaxLag && lag <= r; ++lag) {
      laggedProducts[lag] += Dot(ring[(r - lag) % kRingRows], row, w);
    }
  }
  FinishVerticalLags(rows, h, all, laggedProducts, sums.vertical);

  sums.overall = {std::int64_t{w} * h, all.sum, all.squares};
  for (int lag = 1; lag <= kMaxLag; ++lag) {
    sums.vertical[lag].count = std::int64_t{std::max(h - lag, 0)} * w;
    sums.horizontal[lag].count = std::int64_t{h} * std::max(w - lag, 0);
  }
  return sums;
}

}  // namespace mottlex

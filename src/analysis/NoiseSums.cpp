#include "NoiseSums.h"

#include <algorithm>

#include "VectorClones.h"

namespace mottlex {
namespace {

// Rows the vertical lags need at once: the current row and the ten after it.
constexpr int kRingRows = kMaxLag + 1;
// Zeros after the last sample of a converted row, so that a lagged product
// running past the row's end adds nothing.
constexpr int kRowPadding = 16;
constexpr int kRowLength = kStoreSide + kRowPadding;

// Samples are integers 0..255, so int16 holds them, and the products of two
// samples summed over one row (at most 2000 x 65025) fit in int32. The loops
// are plain C++ that the compiler turns into packed multiply-adds.

// The products of one row with itself shifted by 0..kMaxLag columns, and its
// plain sum. products[j] = sum over c < width - j of row[c] * row[c + j].
struct TRowProducts {
  std::int32_t sum = 0;
  std::int32_t products[kMaxLag + 1] = {};
};

MOTTLEX_VECTOR_CLONES
void ConvertRow(const double* cells, int width, std::int16_t* row) {
  for (int c = 0; c < width; ++c) row[c] = static_cast<std::int16_t>(cells[c]);
  std::fill(row + width, row + width + kRowPadding, std::int16_t{0});
}

MOTTLEX_VECTOR_CLONES
TRowProducts ShiftedProducts(const std::int16_t* row, int width) {
  TRowProducts out;
  for (int c = 0; c < width; ++c) {
    out.sum += row[c];
    for (int lag = 0; lag <= kMaxLag; ++lag) out.products[lag] += row[c] * row[c + lag];
  }
  return out;
}

// products[j - 1] += sum over c of row[c] * later[j - 1][c], where later[j - 1]
// is the grid row j after the current one: all ten vertical lags in one sweep.
MOTTLEX_VECTOR_CLONES
void AddStackedProducts(const std::int16_t* row, const std::int16_t* const* later, int width,
                        std::int64_t* products) {
  std::int32_t sums[kMaxLag] = {};
  for (int c = 0; c < width; ++c) {
    for (int lag = 0; lag < kMaxLag; ++lag) sums[lag] += row[c] * later[lag][c];
  }
  for (int lag = 0; lag < kMaxLag; ++lag) products[lag] += sums[lag];
}

// Asks for a grid row ahead of its use, so that memory delivers it while the
// products of the current row are formed (measured: a fifth off the pass).
void PrefetchRow([[maybe_unused]] const double* cells, [[maybe_unused]] int width) {
#if defined(__GNUC__)
  constexpr int kCellsPerLine = 64 / sizeof(double);
  for (int c = 0; c < width; c += kCellsPerLine) __builtin_prefetch(cells + c);
#endif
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
void AddHorizontalLags(const std::int16_t* row, int width, const TRowProducts& products,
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
    window.sumOfSquares += 2 * std::int64_t{products.products[0]} - headSquares - tailSquares -
                           2 * std::int64_t{products.products[lag]};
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
    vertical[lag].sumOfSquares = 2 * all.squares - head.squares - tail.squares - 2 * laggedProducts[lag - 1];
  }
}

}  // namespace

TNoiseSums GatherNoiseSums(const TSampleGrid& grid, std::int32_t width, std::int32_t height) {
  const int w = std::clamp(width, 0, int{kStoreSide});
  const int h = std::clamp(height, 0, int{kStoreSide});
  TNoiseSums sums;

  alignas(64) std::int16_t ring[kRingRows][kRowLength];
  TRowTotals rows[kStoreSide];
  TRowTotals all;
  std::int64_t laggedProducts[kMaxLag] = {};  // index lag - 1

  // Last grid row first: the sums are exact integers, so the order is free,
  // and the rows FillSampleGrid wrote last are the likeliest still cached.
  for (int r = h - 1; r >= 0; --r) {
    std::int16_t* row = ring[r % kRingRows];
    ConvertRow(grid.cells[r], w, row);
    if (r > 0) PrefetchRow(grid.cells[r - 1], w);
    const TRowProducts products = ShiftedProducts(row, w);
    rows[r] = {products.sum, products.products[0]};
    all.sum += rows[r].sum;
    all.squares += rows[r].squares;
    AddHorizontalLags(row, w, products, sums.horizontal);

    const int lagsAvailable = std::min(kMaxLag, h - 1 - r);
    if (lagsAvailable == kMaxLag) {
      const std::int16_t* later[kMaxLag];
      for (int lag = 1; lag <= kMaxLag; ++lag) later[lag - 1] = ring[(r + lag) % kRingRows];
      AddStackedProducts(row, later, w, laggedProducts);
    } else {
      for (int lag = 1; lag <= lagsAvailable; ++lag) {
        laggedProducts[lag - 1] += Dot(row, ring[(r + lag) % kRingRows], w);
      }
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

#include "NoiseSums.h"

#include <algorithm>
#include <limits>

#include "VectorClones.h"

namespace mottlex {
namespace {

// Rows the vertical lags need at once: the current row and the ten before it.
constexpr int kRingRows = kMaxLag + 1;
// Zeros after the last sample of a row, so that a lagged product running
// past the row's end adds nothing.
constexpr int kRowPadding = 16;

// The per-row arithmetic comes in two widths. Narrow: 8-bit samples in int16,
// whose products summed over a row stay below 2^31 up to this width, so the
// loops run on packed 16-bit multiply-adds. Wide: 16-bit samples (or rows
// wider than that), products in uint32 summed in uint64.
constexpr std::int32_t kNarrowMaxWidth = std::numeric_limits<std::int32_t>::max() / (255 * 255);

struct TNarrow {
  using Sample = std::int16_t;
  using Product = std::int32_t;
  using RowSum = std::int32_t;
};

struct TWide {
  using Sample = std::uint16_t;
  using Product = std::uint32_t;
  using RowSum = std::uint64_t;
};

// The products of one row with itself shifted by 0..kMaxLag columns, and its
// plain sum. products[j] = sum over c < width - j of row[c] * row[c + j].
template <class K>
struct TRowProducts {
  typename K::RowSum sum = 0;
  typename K::RowSum products[kMaxLag + 1] = {};
};

// The loops are plain C++ that the compiler turns into packed multiply-adds;
// each width gets its own vector clones below.
template <class K>
[[gnu::always_inline]] inline TRowProducts<K> ShiftedProductsOf(const typename K::Sample* row, int width) {
  using Product = typename K::Product;
  TRowProducts<K> out;
  for (int c = 0; c < width; ++c) {
    out.sum += row[c];
    for (int lag = 0; lag <= kMaxLag; ++lag) out.products[lag] += Product{row[c]} * Product{row[c + lag]};
  }
  return out;
}

// products[j - 1] += sum over c of row[c] * earlier[j - 1][c], where
// earlier[j - 1] is the row j before the current one: all ten vertical lags
// in one sweep.
template <class K>
[[gnu::always_inline]] inline void AddStackedProductsOf(const typename K::Sample* row,
                                                        const typename K::Sample* const* earlier, int width,
                                                        TExactSum* products) {
  using Product = typename K::Product;
  typename K::RowSum sums[kMaxLag] = {};
  for (int c = 0; c < width; ++c) {
    for (int lag = 0; lag < kMaxLag; ++lag) sums[lag] += Product{row[c]} * Product{earlier[lag][c]};
  }
  for (int lag = 0; lag < kMaxLag; ++lag) products[lag] += sums[lag];
}

MOTTLEX_VECTOR_CLONES
TRowProducts<TNarrow> ShiftedProductsNarrow(const std::int16_t* row, int width) {
  return ShiftedProductsOf<TNarrow>(row, width);
}

MOTTLEX_VECTOR_CLONES
TRowProducts<TWide> ShiftedProductsWide(const std::uint16_t* row, int width) {
  return ShiftedProductsOf<TWide>(row, width);
}

MOTTLEX_VECTOR_CLONES
void AddStackedProductsNarrow(const std::int16_t* row, const std::int16_t* const* earlier, int width,
                              TExactSum* products) {
  AddStackedProductsOf<TNarrow>(row, earlier, width, products);
}

MOTTLEX_VECTOR_CLONES
void AddStackedProductsWide(const std::uint16_t* row, const std::uint16_t* const* earlier, int width,
                            TExactSum* products) {
  AddStackedProductsOf<TWide>(row, earlier, width, products);
}

TRowProducts<TNarrow> ShiftedProducts(const std::int16_t* row, int width) { return ShiftedProductsNarrow(row, width); }
TRowProducts<TWide> ShiftedProducts(const std::uint16_t* row, int width) { return ShiftedProductsWide(row, width); }
void AddStackedProducts(const std::int16_t* row, const std::int16_t* const* earlier, int width, TExactSum* products) {
  AddStackedProductsNarrow(row, earlier, width, products);
}
void AddStackedProducts(const std::uint16_t* row, const std::uint16_t* const* earlier, int width,
                        TExactSum* products) {
  AddStackedProductsWide(row, earlier, width, products);
}

template <class Sample>
TExactSum Dot(const Sample* a, const Sample* b, int count) {
  TExactSum sum = 0;
  for (int c = 0; c < count; ++c) sum += std::int64_t{a[c]} * b[c];
  return sum;
}

struct TRowTotals {
  TExactSum sum = 0;
  TExactSum squares = 0;
};

// Adds one row's horizontal lag sums. For lag j the window of the row covers
// columns 0..W-j-1 against j..W-1, so its sum is (first j samples) - (last j
// samples) and its sum of squares is the row's squares twice, less the squares
// of the first and the last j samples, less twice the lagged products.
template <class K>
void AddHorizontalLags(const typename K::Sample* row, int width, const TRowProducts<K>& products,
                       std::array<TWindowSums, kMaxLag + 1>& horizontal) {
  std::int64_t headSum = 0, headSquares = 0, tailSum = 0, tailSquares = 0;
  for (int lag = 1; lag <= kMaxLag && lag < width; ++lag) {
    const std::int64_t head = row[lag - 1];
    const std::int64_t tail = row[width - lag];
    headSum += head;
    headSquares += head * head;
    tailSum += tail;
    tailSquares += tail * tail;
    TWindowSums& window = horizontal[lag];
    window.sum += headSum - tailSum;
    window.sumOfSquares += 2 * TExactSum{products.products[0]} - headSquares - tailSquares -
                           2 * TExactSum{products.products[lag]};
  }
}

// One pass over rows handed in order; each row is paired with the kMaxLag
// rows before it, held in a ring the caller provides.
template <class K>
class TSumsPass {
 public:
  using Sample = typename K::Sample;

  // `ring` holds kRingRows rows of `stride` samples, stride >= width + kRowPadding.
  TSumsPass(int width, Sample* ring, std::size_t stride) : width_(width), ring_(ring), stride_(stride) {}

  // Where the next row goes: `width` samples, then kRowPadding zeros.
  Sample* NextRow() { return Slot(rows_); }

  void AddRow() {
    const Sample* row = Slot(rows_);
    const TRowProducts<K> products = ShiftedProducts(row, width_);
    const TRowTotals totals{products.sum, products.products[0]};
    all_.sum += totals.sum;
    all_.squares += totals.squares;
    AddHorizontalLags<K>(row, width_, products, horizontal_);
    AddVerticalProducts(row);
    if (rows_ < kMaxLag) first_[rows_] = totals;
    last_[rows_ % kMaxLag] = totals;
    ++rows_;
  }

  TNoiseSums Finish(TFormulaRoute route) const {
    TNoiseSums sums;
    sums.route = route;
    sums.horizontal = horizontal_;
    FinishVerticalLags(sums.vertical);
    const std::int64_t w = width_, h = rows_;
    sums.overall = {w * h, all_.sum, all_.squares};
    for (int lag = 1; lag <= kMaxLag; ++lag) {
      sums.vertical[lag].count = std::max<std::int64_t>(h - lag, 0) * w;
      sums.horizontal[lag].count = h * std::max<std::int64_t>(w - lag, 0);
    }
    return sums;
  }

 private:
  Sample* Slot(std::int64_t row) const { return ring_ + (row % kRingRows) * stride_; }

  void AddVerticalProducts(const Sample* row) {
    if (rows_ >= kMaxLag) {
      const Sample* earlier[kMaxLag];
      for (int lag = 1; lag <= kMaxLag; ++lag) earlier[lag - 1] = Slot(rows_ - lag);
      AddStackedProducts(row, earlier, width_, laggedProducts_);
      return;
    }
    for (int lag = 1; lag <= rows_; ++lag) laggedProducts_[lag - 1] += Dot(row, Slot(rows_ - lag), width_);
  }

  // The vertical lag sums follow from the row totals as the horizontal ones
  // do from the samples, with whole rows in place of samples.
  void FinishVerticalLags(std::array<TWindowSums, kMaxLag + 1>& vertical) const {
    TRowTotals head, tail;
    for (int lag = 1; lag <= kMaxLag && lag < rows_; ++lag) {
      const TRowTotals& first = first_[lag - 1];
      const TRowTotals& last = last_[(rows_ - lag) % kMaxLag];
      head.sum += first.sum;
      head.squares += first.squares;
      tail.sum += last.sum;
      tail.squares += last.squares;
      vertical[lag].sum = head.sum - tail.sum;
      vertical[lag].sumOfSquares = 2 * all_.squares - head.squares - tail.squares - 2 * laggedProducts_[lag - 1];
    }
  }

  int width_;
  Sample* ring_;
  std::size_t stride_;
  std::int64_t rows_ = 0;
  TRowTotals all_;
  std::array<TWindowSums, kMaxLag + 1> horizontal_{};
  TExactSum laggedProducts_[kMaxLag] = {};  // index lag - 1
  TRowTotals first_[kMaxLag];               // the first rows handed in
  TRowTotals last_[kMaxLag];                // the latest rows, by row % kMaxLag
};

MOTTLEX_VECTOR_CLONES
void ConvertGridRow(const double* cells, int width, std::int16_t* row) {
  for (int c = 0; c < width; ++c) row[c] = static_cast<std::int16_t>(cells[c]);
  std::fill(row + width, row + width + kRowPadding, std::int16_t{0});
}

template <class Sample>
void CopyRow(const std::uint16_t* samples, int width, Sample* row) {
  std::copy(samples, samples + width, row);
  std::fill(row + width, row + width + kRowPadding, Sample{0});
}

// Asks for a grid row ahead of its use, so that memory delivers it while the
// products of the current row are formed (measured: a fifth off the pass).
void PrefetchRow([[maybe_unused]] const double* cells, [[maybe_unused]] int width) {
#if defined(__GNUC__)
  constexpr int kCellsPerLine = 64 / sizeof(double);
  for (int c = 0; c < width; c += kCellsPerLine) __builtin_prefetch(cells + c);
#endif
}

}  // namespace

TNoiseSums GatherNoiseSums(const TSampleGrid& grid, std::int32_t width, std::int32_t height) {
  const int w = std::clamp(width, 0, int{kStoreSide});
  const int h = std::clamp(height, 0, int{kStoreSide});
  constexpr std::size_t kStride = kStoreSide + kRowPadding;
  alignas(64) std::int16_t ring[kRingRows * kStride];
  TSumsPass<TNarrow> pass(w, ring, kStride);

  // Last grid row first: the sums are exact integers, so the order is free,
  // and the rows FillSampleGrid wrote last are the likeliest still cached.
  for (int r = h - 1; r >= 0; --r) {
    ConvertGridRow(grid.cells[r], w, pass.NextRow());
    if (r > 0) PrefetchRow(grid.cells[r - 1], w);
    pass.AddRow();
  }
  return pass.Finish(TFormulaRoute::Extended);
}

// ---- Rows handed in one at a time ------------------------------------------

class TRowNoiseSums::TEngine {
 public:
  virtual ~TEngine() = default;
  virtual void AddRow(const std::uint16_t* samples) = 0;
  virtual TNoiseSums Finish(TFormulaRoute route) const = 0;
};

namespace {

template <class K>
class TRowEngine final : public TRowNoiseSums::TEngine {
 public:
  explicit TRowEngine(int width)
      : width_(width), ring_(kRingRows * Stride(width)), pass_(width, ring_.data(), Stride(width)) {}

  void AddRow(const std::uint16_t* samples) override {
    CopyRow(samples, width_, pass_.NextRow());
    pass_.AddRow();
  }
  TNoiseSums Finish(TFormulaRoute route) const override { return pass_.Finish(route); }

 private:
  static std::size_t Stride(int width) { return static_cast<std::size_t>(width) + kRowPadding; }
  int width_;
  std::vector<typename K::Sample> ring_;
  TSumsPass<K> pass_;
};

}  // namespace

TRowNoiseSums::TRowNoiseSums(std::int32_t width, std::uint32_t maxValue)
    : row_(static_cast<std::size_t>(std::max(width, 0))), width_(std::max(width, 0)), maxValue_(maxValue) {
  if (maxValue <= 255 && width_ <= kNarrowMaxWidth) {
    engine_ = std::make_unique<TRowEngine<TNarrow>>(width_);
  } else {
    engine_ = std::make_unique<TRowEngine<TWide>>(width_);
  }
}

TRowNoiseSums::~TRowNoiseSums() = default;

void TRowNoiseSums::AddRow() {
  engine_->AddRow(row_.data());
  ++rows_;
}

TLoadOutcome GatherNoiseSums(TRowReader& rows, TNoiseSums& sums) {
  const TImageInfo& info = rows.Info();
  TRowNoiseSums rowSums(info.width, info.maxValue);
  for (std::int32_t r = 0; r < info.height; ++r) {
    const TLoadOutcome outcome = rows.ReadRow(rowSums.RowBuffer());
    if (outcome != TLoadOutcome::Loaded) return outcome;
    rowSums.AddRow();
  }
  sums = rowSums.Finish();
  return TLoadOutcome::Loaded;
}

TNoiseSums TRowNoiseSums::Finish() const {
  const bool extendedDomain = maxValue_ <= 255 && width_ <= kMaxImageSide && rows_ <= kMaxImageSide;
  return engine_->Finish(extendedDomain ? TFormulaRoute::Extended : TFormulaRoute::ExactInteger);
}

}  // namespace mottlex

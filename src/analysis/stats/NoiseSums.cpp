#include "stats/NoiseSums.h"

#include <algorithm>
#include <limits>

#include "VectorClones.h"

namespace mottlex {
namespace {

// Zeros after the last sample of a row, so that a lagged product of the
// result-file lags running past the row's end adds nothing.
constexpr int kRowPadding = 16;

// The per-row arithmetic comes in three widths. Narrow: 8-bit samples in
// int16, whose products summed over a row stay below 2^31 up to this width, so
// the loops run on packed 16-bit multiply-adds. Wide: 16-bit samples (or rows
// wider than that), products in uint32 summed in uint64. Summed: the
// pixel-by-pixel sums of up to kMaxSummedImages images, below 2^22, products
// in uint64 (below 2^44, a row's sum below 2^60).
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

struct TSummed {
  using Sample = std::uint32_t;
  using Product = std::uint64_t;
  using RowSum = std::uint64_t;
};
static_assert(std::uint64_t{kMaxSummedImages} * 65535 < (std::uint64_t{1} << 22) &&
                  (std::uint64_t{1} << 44) * 65535 < std::numeric_limits<TSummed::RowSum>::max(),
              "a row of summed samples must keep its products' sum in 64 bits");

// ---- The loops ---------------------------------------------------------------
// Plain C++ that the compiler turns into packed multiply-adds; each sample
// width gets its own vector clones below. Two shapes: the result file's ten
// lags unrolled into one sweep of the row, and any number of lags as one dot
// product per lag.

// products[j] = sum over c < width - j of row[c] * row[c + j], j = 0..kResultLags;
// returns the row's plain sum.
template <class K>
[[gnu::always_inline]] inline typename K::RowSum ShiftedProductsOf(const typename K::Sample* row, int width,
                                                                   typename K::RowSum* products) {
  using Product = typename K::Product;
  typename K::RowSum sum = 0;
  typename K::RowSum shifted[kResultLags + 1] = {};
  for (int c = 0; c < width; ++c) {
    sum += row[c];
    for (int lag = 0; lag <= kResultLags; ++lag) shifted[lag] += Product{row[c]} * Product{row[c + lag]};
  }
  std::copy(shifted, shifted + kResultLags + 1, products);
  return sum;
}

// products[j - 1] += sum over c of row[c] * earlier[j - 1][c], where
// earlier[j - 1] is the row j before the current one: all ten vertical lags
// in one sweep.
template <class K>
[[gnu::always_inline]] inline void AddStackedProductsOf(const typename K::Sample* row,
                                                        const typename K::Sample* const* earlier, int width,
                                                        TExactSum* products) {
  using Product = typename K::Product;
  typename K::RowSum sums[kResultLags] = {};
  for (int c = 0; c < width; ++c) {
    for (int lag = 0; lag < kResultLags; ++lag) sums[lag] += Product{row[c]} * Product{earlier[lag][c]};
  }
  for (int lag = 0; lag < kResultLags; ++lag) products[lag] += sums[lag];
}

template <class K>
[[gnu::always_inline]] inline typename K::RowSum DotOf(const typename K::Sample* a, const typename K::Sample* b,
                                                       int count) {
  using Product = typename K::Product;
  typename K::RowSum sum = 0;
  for (int c = 0; c < count; ++c) sum += Product{a[c]} * Product{b[c]};
  return sum;
}

MOTTLEX_VECTOR_CLONES
std::int32_t ShiftedProducts(const std::int16_t* row, int width, std::int32_t* products) {
  return ShiftedProductsOf<TNarrow>(row, width, products);
}
MOTTLEX_VECTOR_CLONES
std::uint64_t ShiftedProducts(const std::uint16_t* row, int width, std::uint64_t* products) {
  return ShiftedProductsOf<TWide>(row, width, products);
}
MOTTLEX_VECTOR_CLONES
std::uint64_t ShiftedProducts(const std::uint32_t* row, int width, std::uint64_t* products) {
  return ShiftedProductsOf<TSummed>(row, width, products);
}
MOTTLEX_VECTOR_CLONES
void AddStackedProducts(const std::int16_t* row, const std::int16_t* const* earlier, int width, TExactSum* products) {
  AddStackedProductsOf<TNarrow>(row, earlier, width, products);
}
MOTTLEX_VECTOR_CLONES
void AddStackedProducts(const std::uint16_t* row, const std::uint16_t* const* earlier, int width,
                        TExactSum* products) {
  AddStackedProductsOf<TWide>(row, earlier, width, products);
}
MOTTLEX_VECTOR_CLONES
void AddStackedProducts(const std::uint32_t* row, const std::uint32_t* const* earlier, int width,
                        TExactSum* products) {
  AddStackedProductsOf<TSummed>(row, earlier, width, products);
}
MOTTLEX_VECTOR_CLONES
std::int32_t Dot(const std::int16_t* a, const std::int16_t* b, int count) { return DotOf<TNarrow>(a, b, count); }
MOTTLEX_VECTOR_CLONES
std::uint64_t Dot(const std::uint16_t* a, const std::uint16_t* b, int count) { return DotOf<TWide>(a, b, count); }
MOTTLEX_VECTOR_CLONES
std::uint64_t Dot(const std::uint32_t* a, const std::uint32_t* b, int count) { return DotOf<TSummed>(a, b, count); }

// ---- One pass ----------------------------------------------------------------

struct TRowTotals {
  TExactSum sum = 0;
  TExactSum squares = 0;
};

// One pass over rows handed in order; each row is paired with the `lags`
// rows before it, held in a ring of lags + 1 rows the caller provides.
// kUnrolled: the lags are exactly the result file's, and the loops unrolled
// for them serve.
template <class K, bool kUnrolled>
class TSumsPass {
 public:
  using Sample = typename K::Sample;
  using RowSum = typename K::RowSum;

  // `ring` holds lags + 1 rows of `stride` samples, stride >= width + kRowPadding.
  TSumsPass(int width, int lags, Sample* ring, std::size_t stride)
      : width_(width),
        lags_(lags),
        ring_(ring),
        stride_(stride),
        horizontal_(lags + 1),
        rowProducts_(lags + 1),
        laggedProducts_(lags),
        first_(lags),
        last_(lags) {}

  // Where the next row goes: `width` samples, then kRowPadding zeros.
  Sample* NextRow() { return Slot(rows_); }

  void AddRow() {
    const Sample* row = Slot(rows_);
    const TRowTotals totals = AddHorizontalLags(row);
    all_.sum += totals.sum;
    all_.squares += totals.squares;
    AddVerticalProducts(row);
    if (rows_ < lags_) first_[rows_] = totals;
    last_[rows_ % lags_] = totals;
    ++rows_;
  }

  TNoiseSums Finish(TFormulaRoute route) const {
    TNoiseSums sums;
    sums.route = route;
    sums.horizontal = horizontal_;
    sums.vertical.resize(lags_ + 1);
    FinishVerticalLags(sums.vertical);
    const std::int64_t w = width_, h = rows_;
    sums.overall = {w * h, all_.sum, all_.squares};
    for (int lag = 1; lag <= lags_; ++lag) {
      sums.vertical[lag].count = std::max<std::int64_t>(h - lag, 0) * w;
      sums.horizontal[lag].count = h * std::max<std::int64_t>(w - lag, 0);
    }
    return sums;
  }

 private:
  Sample* Slot(std::int64_t row) const { return ring_ + (row % (lags_ + 1)) * stride_; }

  // The row's products with itself shifted by 0..lags columns, and its sum.
  RowSum ShiftedRowProducts(const Sample* row) {
    if constexpr (kUnrolled) {
      return ShiftedProducts(row, width_, rowProducts_.data());
    } else {
      for (int lag = 0; lag <= lags_; ++lag) {
        rowProducts_[lag] = lag < width_ ? Dot(row, row + lag, width_ - lag) : RowSum{0};
      }
      RowSum sum = 0;
      for (int c = 0; c < width_; ++c) sum += row[c];
      return sum;
    }
  }

  // Adds one row's horizontal lag sums and returns its totals. For lag j the
  // window of the row covers columns 0..W-j-1 against j..W-1, so its sum is
  // (first j samples) - (last j samples) and its sum of squares is the row's
  // squares twice, less the squares of the first and the last j samples,
  // less twice the lagged products.
  TRowTotals AddHorizontalLags(const Sample* row) {
    const RowSum rowSum = ShiftedRowProducts(row);
    const TExactSum squares = rowProducts_[0];
    std::int64_t headSum = 0, headSquares = 0, tailSum = 0, tailSquares = 0;
    for (int lag = 1; lag <= lags_ && lag < width_; ++lag) {
      const std::int64_t head = row[lag - 1];
      const std::int64_t tail = row[width_ - lag];
      headSum += head;
      headSquares += head * head;
      tailSum += tail;
      tailSquares += tail * tail;
      TWindowSums& window = horizontal_[lag];
      window.sum += headSum - tailSum;
      window.sumOfSquares += 2 * squares - headSquares - tailSquares - 2 * TExactSum{rowProducts_[lag]};
    }
    return {TExactSum{rowSum}, squares};
  }

  void AddVerticalProducts(const Sample* row) {
    if constexpr (kUnrolled) {
      if (rows_ >= kResultLags) {
        const Sample* earlier[kResultLags];
        for (int lag = 1; lag <= kResultLags; ++lag) earlier[lag - 1] = Slot(rows_ - lag);
        AddStackedProducts(row, earlier, width_, laggedProducts_.data());
        return;
      }
    }
    const std::int64_t available = std::min<std::int64_t>(lags_, rows_);
    for (int lag = 1; lag <= available; ++lag) laggedProducts_[lag - 1] += Dot(row, Slot(rows_ - lag), width_);
  }

  // The vertical lag sums follow from the row totals as the horizontal ones
  // do from the samples, with whole rows in place of samples.
  void FinishVerticalLags(std::vector<TWindowSums>& vertical) const {
    TRowTotals head, tail;
    for (int lag = 1; lag <= lags_ && lag < rows_; ++lag) {
      const TRowTotals& first = first_[lag - 1];
      const TRowTotals& last = last_[(rows_ - lag) % lags_];
      head.sum += first.sum;
      head.squares += first.squares;
      tail.sum += last.sum;
      tail.squares += last.squares;
      vertical[lag].sum = head.sum - tail.sum;
      vertical[lag].sumOfSquares = 2 * all_.squares - head.squares - tail.squares - 2 * laggedProducts_[lag - 1];
    }
  }

  int width_;
  int lags_;
  Sample* ring_;
  std::size_t stride_;
  std::int64_t rows_ = 0;
  TRowTotals all_;
  std::vector<TWindowSums> horizontal_;     // index = lag
  std::vector<RowSum> rowProducts_;         // the current row's, index = lag
  std::vector<TExactSum> laggedProducts_;   // index = lag - 1
  std::vector<TRowTotals> first_;           // the first rows handed in
  std::vector<TRowTotals> last_;            // the latest rows, by row % lags
};

MOTTLEX_VECTOR_CLONES
void ConvertGridRow(const double* cells, int width, std::int16_t* row) {
  for (int c = 0; c < width; ++c) row[c] = static_cast<std::int16_t>(cells[c]);
  std::fill(row + width, row + width + kRowPadding, std::int16_t{0});
}

template <class Input, class Sample>
void CopyRow(const Input* samples, int width, Sample* row) {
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

template <bool kUnrolled>
TNoiseSums GatherGridSums(const TSampleGrid& grid, int width, int height, int lags, std::int16_t* ring,
                          std::size_t stride) {
  TSumsPass<TNarrow, kUnrolled> pass(width, lags, ring, stride);
  // Last grid row first: the sums are exact integers, so the order is free,
  // and the rows FillSampleGrid wrote last are the likeliest still cached.
  for (int r = height - 1; r >= 0; --r) {
    ConvertGridRow(grid.cells[r], width, pass.NextRow());
    if (r > 0) PrefetchRow(grid.cells[r - 1], width);
    pass.AddRow();
  }
  return pass.Finish(TFormulaRoute::Extended);
}

}  // namespace

TNoiseSums GatherNoiseSums(const TSampleGrid& grid, std::int32_t width, std::int32_t height, int lags) {
  const int w = std::clamp(width, 0, int{kStoreSide});
  const int h = std::clamp(height, 0, int{kStoreSide});
  constexpr std::size_t kStride = kStoreSide + kRowPadding;
  if (lags == kResultLags) {
    alignas(64) std::int16_t ring[(kResultLags + 1) * kStride];
    return GatherGridSums<true>(grid, w, h, lags, ring, kStride);
  }
  std::vector<std::int16_t> ring((lags + 1) * kStride);
  return GatherGridSums<false>(grid, w, h, lags, ring.data(), kStride);
}

// ---- Rows handed in one at a time ------------------------------------------

// One engine per sample width and lag count, behind the rows' input type.
template <class Input>
class TRowEngineOf {
 public:
  using TInput = Input;
  virtual ~TRowEngineOf() = default;
  virtual void AddRow(const Input* samples) = 0;
  virtual TNoiseSums Finish(TFormulaRoute route) const = 0;
};

class TRowNoiseSums::TEngine : public TRowEngineOf<std::uint16_t> {};
class TSummedRowNoiseSums::TEngine : public TRowEngineOf<std::uint32_t> {};

namespace {

template <class K, bool kUnrolled, class Engine>
class TRowEngine final : public Engine {
 public:
  TRowEngine(int width, int lags)
      : width_(width),
        ring_((lags + 1) * Stride(width)),
        pass_(width, lags, ring_.data(), Stride(width)) {}

  void AddRow(const typename Engine::TInput* samples) override {
    CopyRow(samples, width_, pass_.NextRow());
    pass_.AddRow();
  }
  TNoiseSums Finish(TFormulaRoute route) const override { return pass_.Finish(route); }

 private:
  static std::size_t Stride(int width) { return static_cast<std::size_t>(width) + kRowPadding; }
  int width_;
  std::vector<typename K::Sample> ring_;
  TSumsPass<K, kUnrolled> pass_;
};

template <class K, class Engine>
std::unique_ptr<Engine> MakeEngine(int width, int lags) {
  if (lags == kResultLags) return std::make_unique<TRowEngine<K, true, Engine>>(width, lags);
  return std::make_unique<TRowEngine<K, false, Engine>>(width, lags);
}

}  // namespace

TRowNoiseSums::TRowNoiseSums(std::int32_t width, std::uint32_t maxValue, int lags)
    : row_(static_cast<std::size_t>(std::max(width, 0))), width_(std::max(width, 0)), maxValue_(maxValue) {
  const bool narrow = maxValue <= 255 && width_ <= kNarrowMaxWidth;
  engine_ = narrow ? MakeEngine<TNarrow, TEngine>(width_, lags) : MakeEngine<TWide, TEngine>(width_, lags);
}

TRowNoiseSums::~TRowNoiseSums() = default;

void TRowNoiseSums::AddRow(const std::uint16_t* samples) {
  engine_->AddRow(samples);
  ++rows_;
}

TLoadFailure GatherNoiseSums(TRowReader& rows, TNoiseSums& sums, int lags) {
  const TImageInfo& info = rows.Info();
  TRowNoiseSums rowSums(info.width, info.maxValue, lags);
  for (std::int32_t r = 0; r < info.height; ++r) {
    if (const TLoadFailure failure = rows.ReadRow(rowSums.RowBuffer())) return failure;
    rowSums.AddRow();
  }
  sums = rowSums.Finish();
  return {};
}

TNoiseSums TRowNoiseSums::Finish() const {
  const bool extendedDomain = maxValue_ <= 255 && width_ <= kMaxImageSide && rows_ <= kMaxImageSide;
  return engine_->Finish(extendedDomain ? TFormulaRoute::Extended : TFormulaRoute::ExactInteger);
}

TSummedRowNoiseSums::TSummedRowNoiseSums(std::int32_t width, int lags)
    : row_(static_cast<std::size_t>(std::max(width, 0))),
      engine_(MakeEngine<TSummed, TEngine>(std::max(width, 0), lags)) {}

TSummedRowNoiseSums::~TSummedRowNoiseSums() = default;

void TSummedRowNoiseSums::AddRow(const std::uint32_t* sums) { engine_->AddRow(sums); }

TNoiseSums TSummedRowNoiseSums::Finish() const { return engine_->Finish(TFormulaRoute::ExactInteger); }

}  // namespace mottlex

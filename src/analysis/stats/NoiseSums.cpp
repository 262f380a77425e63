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

// One row's sum, squares, products of horizontal neighbours and products
// with the row above (`above`), in one sweep: the whole of a pass at lag 1.
// The sweep runs over the whole width, reading row[width] (the ring always
// holds a sample or a zero there), whose product is then taken back: no
// loop tail for the compiler to peel.
// products[0] = squares, [1] = horizontal neighbours, [2] = the row above;
// returns the row's plain sum.
template <class K>
[[gnu::always_inline]] inline typename K::RowSum LagOneProductsOf(const typename K::Sample* row,
                                                                  const typename K::Sample* above, int width,
                                                                  typename K::RowSum* products) {
  using Product = typename K::Product;
  typename K::RowSum sum = 0, squares = 0, horizontal = 0, vertical = 0;
  for (int c = 0; c < width; ++c) {
    sum += row[c];
    squares += Product{row[c]} * Product{row[c]};
    horizontal += Product{row[c]} * Product{row[c + 1]};
    vertical += Product{row[c]} * Product{above[c]};
  }
  if (width > 0) horizontal -= Product{row[width - 1]} * Product{row[width]};
  products[0] = squares;
  products[1] = horizontal;
  products[2] = vertical;
  return sum;
}

MOTTLEX_VECTOR_CLONES
std::int32_t LagOneProducts(const std::int16_t* row, const std::int16_t* above, int width, std::int32_t* products) {
  return LagOneProductsOf<TNarrow>(row, above, width, products);
}
MOTTLEX_VECTOR_CLONES
std::uint64_t LagOneProducts(const std::uint16_t* row, const std::uint16_t* above, int width,
                             std::uint64_t* products) {
  return LagOneProductsOf<TWide>(row, above, width, products);
}
MOTTLEX_VECTOR_CLONES
std::uint64_t LagOneProducts(const std::uint32_t* row, const std::uint32_t* above, int width,
                             std::uint64_t* products) {
  return LagOneProductsOf<TSummed>(row, above, width, products);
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

// What a pass keeps of its rows: enough to form every window's sums at the
// end. All of it is exact integers, so the totals of bands of an image's
// rows add up to the image's whatever the order.
struct TPassTotals {
  explicit TPassTotals(int lags) : horizontal(lags + 1), laggedProducts(lags), first(lags), last(lags) {}

  std::int64_t rows = 0;
  TRowTotals all;
  std::vector<TWindowSums> horizontal;     // index = lag
  std::vector<TExactSum> laggedProducts;   // index = lag - 1
  std::vector<TRowTotals> first;           // the first rows, by row
  std::vector<TRowTotals> last;            // the last rows, by row % lags
};

// The vertical lag sums follow from the row totals as the horizontal ones
// do from the samples, with whole rows in place of samples.
void FinishVerticalLags(const TPassTotals& totals, int lags, std::vector<TWindowSums>& vertical) {
  TRowTotals head, tail;
  for (int lag = 1; lag <= lags && lag < totals.rows; ++lag) {
    const TRowTotals& first = totals.first[lag - 1];
    const TRowTotals& last = totals.last[(totals.rows - lag) % lags];
    head.sum += first.sum;
    head.squares += first.squares;
    tail.sum += last.sum;
    tail.squares += last.squares;
    vertical[lag].sum = head.sum - tail.sum;
    vertical[lag].sumOfSquares =
        2 * totals.all.squares - head.squares - tail.squares - 2 * totals.laggedProducts[lag - 1];
  }
}

void AddRowTotals(const TRowTotals& from, TRowTotals& into) {
  into.sum += from.sum;
  into.squares += from.squares;
}

// Adds one pass's totals to another's, the first and the last rows' place by
// place.
void AddTotals(const TPassTotals& from, TPassTotals& into) {
  into.rows += from.rows;
  AddRowTotals(from.all, into.all);
  for (std::size_t lag = 0; lag < from.horizontal.size(); ++lag) {
    into.horizontal[lag].sum += from.horizontal[lag].sum;
    into.horizontal[lag].sumOfSquares += from.horizontal[lag].sumOfSquares;
  }
  for (std::size_t k = 0; k < from.laggedProducts.size(); ++k) into.laggedProducts[k] += from.laggedProducts[k];
  for (std::size_t k = 0; k < from.first.size(); ++k) AddRowTotals(from.first[k], into.first[k]);
  for (std::size_t k = 0; k < from.last.size(); ++k) AddRowTotals(from.last[k], into.last[k]);
}

// Adds the totals of a pass over rows first.. of an image of `height` rows
// to the image's. The band's rows among the image's first and last `lags`
// go to their places in the image's: each row lies in one band, so each
// place is written once (from zero).
void AddBandTotals(const TPassTotals& band, std::int64_t first, std::int64_t height, int lags, TPassTotals& image) {
  TPassTotals sums = band;
  std::fill(sums.first.begin(), sums.first.end(), TRowTotals{});
  std::fill(sums.last.begin(), sums.last.end(), TRowTotals{});
  for (std::int64_t k = 0; k < std::min<std::int64_t>(band.rows, lags) && first + k < lags; ++k) {
    sums.first[first + k] = band.first[k];
  }
  for (std::int64_t k = std::max<std::int64_t>(band.rows - lags, 0); k < band.rows; ++k) {
    if (first + k >= height - lags) sums.last[(first + k) % lags] = band.last[k % lags];
  }
  AddTotals(sums, image);
}

TNoiseSums FinishSums(const TPassTotals& totals, int width, int lags, TFormulaRoute route) {
  TNoiseSums sums;
  sums.route = route;
  sums.horizontal = totals.horizontal;
  sums.vertical.resize(lags + 1);
  FinishVerticalLags(totals, lags, sums.vertical);
  const std::int64_t w = width, h = totals.rows;
  sums.overall = {w * h, totals.all.sum, totals.all.squares};
  for (int lag = 1; lag <= lags; ++lag) {
    sums.vertical[lag].count = std::max<std::int64_t>(h - lag, 0) * w;
    sums.horizontal[lag].count = h * std::max<std::int64_t>(w - lag, 0);
  }
  return sums;
}

// Which loops a pass runs: one dot product per lag for any lags; the result
// file's ten lags unrolled into one sweep; lag 1 alone (tiles) in one sweep.
enum class TPassShape {
  AnyLags,
  ResultLags,
  LagOne,
};

TPassShape ShapeFor(int lags) {
  if (lags == kResultLags) return TPassShape::ResultLags;
  return lags == 1 ? TPassShape::LagOne : TPassShape::AnyLags;
}

// Where a pass finds its rows: in a ring of lags + 1 rows it is handed one
// at a time, or one after another in a band's buffer, read where they lie.
enum class TRowPlace {
  Ring,
  Band,
};

// One pass over rows handed in order; each row is paired with the `lags`
// rows before it, held in a ring of lags + 1 rows the caller provides. A pass
// over a band of an image's rows is first primed with the rows before the
// band: they are in place, and only their products with the band's rows
// count.
template <class K, TPassShape kShape, TRowPlace kPlace = TRowPlace::Ring>
class TSumsPass {
 public:
  using Sample = typename K::Sample;
  using RowSum = typename K::RowSum;

  // `ring` holds lags + 1 rows of `stride` samples, stride >= width + kRowPadding.
  TSumsPass(int width, int lags, Sample* ring, std::size_t stride)
      : width_(width), lags_(lags), ring_(ring), stride_(stride), rowProducts_(lags + 1), totals_(lags) {}

  // Back to no rows, keeping the ring and the buffers: a tile pass starts
  // again for every band.
  void Restart() {
    ringRows_ = 0;
    totals_.rows = 0;
    totals_.all = {};
    std::fill(totals_.horizontal.begin(), totals_.horizontal.end(), TWindowSums{});
    std::fill(totals_.laggedProducts.begin(), totals_.laggedProducts.end(), TExactSum{0});
  }

  // Where the next row goes: `width` samples, then kRowPadding zeros.
  Sample* NextRow() { return Slot(ringRows_); }

  // Takes the row in NextRow() as one before the first row measured.
  void Prime() { ++ringRows_; }

  // A band pass: from now on its rows are those at `rows`, `stride` samples
  // apart.
  void ReadFrom(Sample* rows) { ring_ = rows; }

  // The row's totals are kept field by field: copied whole, the 128-bit
  // halves would be read back before their stores land (measured: a third
  // of a tile pass).
  void AddRow() {
    const Sample* row = Slot(ringRows_);
    const TExactSum sum = RowProducts(row);
    const TExactSum squares = rowProducts_[0];
    AddHorizontalLags(row, squares);
    totals_.all.sum += sum;
    totals_.all.squares += squares;
    if constexpr (kShape != TPassShape::LagOne) AddVerticalProducts(row);
    const std::int64_t rows = totals_.rows;
    if (rows < lags_) {
      totals_.first[rows].sum = sum;
      totals_.first[rows].squares = squares;
    }
    TRowTotals& last = totals_.last[LastIndex(rows)];
    last.sum = sum;
    last.squares = squares;
    totals_.rows = rows + 1;
    ++ringRows_;
  }

  const TPassTotals& Totals() const { return totals_; }

  TNoiseSums Finish(TFormulaRoute route) const { return FinishSums(totals_, width_, lags_, route); }

 private:
  // Where a row lies in the ring, and in the latest rows' totals. A pass at
  // lag 1 runs once per tile and row, so its two slots take no division.
  Sample* Slot(std::int64_t row) const {
    if constexpr (kPlace == TRowPlace::Band) return ring_ + row * stride_;
    if constexpr (kShape == TPassShape::LagOne) return ring_ + (row & 1) * stride_;
    return ring_ + (row % (lags_ + 1)) * stride_;
  }
  std::int64_t LastIndex(std::int64_t row) const {
    if constexpr (kShape == TPassShape::LagOne) return 0;
    return row % lags_;
  }

  // The row's products with itself shifted by 0..lags columns, and its sum;
  // at lag 1 alone also the products with the row above.
  RowSum RowProducts(const Sample* row) {
    if constexpr (kShape == TPassShape::ResultLags) {
      return ShiftedProducts(row, width_, rowProducts_.data());
    } else if constexpr (kShape == TPassShape::LagOne) {
      RowSum products[3];
      const RowSum sum = LagOneProducts(row, ringRows_ > 0 ? Slot(ringRows_ - 1) : row, width_, products);
      rowProducts_[0] = products[0];
      rowProducts_[1] = products[1];
      if (ringRows_ > 0) totals_.laggedProducts[0] += products[2];
      return sum;
    } else {
      for (int lag = 0; lag <= lags_; ++lag) {
        rowProducts_[lag] = lag < width_ ? Dot(row, row + lag, width_ - lag) : RowSum{0};
      }
      RowSum sum = 0;
      for (int c = 0; c < width_; ++c) sum += row[c];
      return sum;
    }
  }

  // Adds one row's horizontal lag sums (`squares`: its sum of squares). For lag j the
  // window of the row covers columns 0..W-j-1 against j..W-1, so its sum is
  // (first j samples) - (last j samples) and its sum of squares is the row's
  // squares twice, less the squares of the first and the last j samples,
  // less twice the lagged products.
  void AddHorizontalLags(const Sample* row, TExactSum squares) {
    std::int64_t headSum = 0, headSquares = 0, tailSum = 0, tailSquares = 0;
    for (int lag = 1; lag <= lags_ && lag < width_; ++lag) {
      const std::int64_t head = row[lag - 1];
      const std::int64_t tail = row[width_ - lag];
      headSum += head;
      headSquares += head * head;
      tailSum += tail;
      tailSquares += tail * tail;
      TWindowSums& window = totals_.horizontal[lag];
      window.sum += headSum - tailSum;
      window.sumOfSquares += 2 * squares - headSquares - tailSquares - 2 * TExactSum{rowProducts_[lag]};
    }
  }

  void AddVerticalProducts(const Sample* row) {
    if constexpr (kShape == TPassShape::ResultLags) {
      if (ringRows_ >= kResultLags) {
        const Sample* earlier[kResultLags];
        for (int lag = 1; lag <= kResultLags; ++lag) earlier[lag - 1] = Slot(ringRows_ - lag);
        AddStackedProducts(row, earlier, width_, totals_.laggedProducts.data());
        return;
      }
    }
    const std::int64_t available = std::min<std::int64_t>(lags_, ringRows_);
    for (int lag = 1; lag <= available; ++lag) {
      totals_.laggedProducts[lag - 1] += Dot(row, Slot(ringRows_ - lag), width_);
    }
  }

  int width_;
  int lags_;
  Sample* ring_;
  std::size_t stride_;
  std::int64_t ringRows_ = 0;         // rows the pass has been through: primed and measured
  std::vector<RowSum> rowProducts_;   // the current row's, index = lag
  TPassTotals totals_;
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

template <TPassShape kShape>
TNoiseSums GatherGridSums(const TSampleGrid& grid, int width, int height, int lags, std::int16_t* ring,
                          std::size_t stride) {
  TSumsPass<TNarrow, kShape> pass(width, lags, ring, stride);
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
    return GatherGridSums<TPassShape::ResultLags>(grid, w, h, lags, ring, kStride);
  }
  std::vector<std::int16_t> ring((lags + 1) * kStride);
  if (lags == 1) return GatherGridSums<TPassShape::LagOne>(grid, w, h, lags, ring.data(), kStride);
  return GatherGridSums<TPassShape::AnyLags>(grid, w, h, lags, ring.data(), kStride);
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

template <class K, TPassShape kShape, class Engine>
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
  TSumsPass<K, kShape> pass_;
};

template <class K, class Engine>
std::unique_ptr<Engine> MakeEngine(int width, int lags) {
  switch (ShapeFor(lags)) {
    case TPassShape::ResultLags: return std::make_unique<TRowEngine<K, TPassShape::ResultLags, Engine>>(width, lags);
    case TPassShape::LagOne: return std::make_unique<TRowEngine<K, TPassShape::LagOne, Engine>>(width, lags);
    case TPassShape::AnyLags: break;
  }
  return std::make_unique<TRowEngine<K, TPassShape::AnyLags, Engine>>(width, lags);
}


// Whether rows of 8-bit samples take the narrow loops.
bool IsNarrow(std::uint32_t maxValue, std::int32_t width) { return maxValue <= 255 && width <= kNarrowMaxWidth; }

TFormulaRoute RouteOf(std::uint32_t maxValue, std::int64_t width, std::int64_t rows) {
  const bool extendedDomain = maxValue <= 255 && width <= kMaxImageSide && rows <= kMaxImageSide;
  return extendedDomain ? TFormulaRoute::Extended : TFormulaRoute::ExactInteger;
}

}  // namespace

TRowNoiseSums::TRowNoiseSums(std::int32_t width, std::uint32_t maxValue, int lags)
    : row_(static_cast<std::size_t>(std::max(width, 0))), width_(std::max(width, 0)), maxValue_(maxValue) {
  engine_ = IsNarrow(maxValue, width_) ? MakeEngine<TNarrow, TEngine>(width_, lags)
                                       : MakeEngine<TWide, TEngine>(width_, lags);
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

// ---- Bands of rows, in any order ---------------------------------------------

class TBandNoiseSums::TEngine {
 public:
  explicit TEngine(int lags) : totals(lags) {}
  virtual ~TEngine() = default;
  virtual void AddBand(const std::uint16_t* rows, std::int32_t first, std::int32_t count) = 0;

  TPassTotals totals;  // of the bands added so far, in the image's places
};

namespace {

// One pass, restarted on every band's rows where they lie, its totals added
// to the engine's.
template <class K, TPassShape kShape>
class TRowBandEngine final : public TBandNoiseSums::TEngine {
 public:
  using Sample = typename K::Sample;

  TRowBandEngine(int width, int height, int lags)
      : TEngine(lags), height_(height), lags_(lags), pass_(width, lags, nullptr, BandRowStride(width)) {}

  void AddBand(const std::uint16_t* rows, std::int32_t first, std::int32_t count) override {
    pass_.Restart();
    // 8-bit samples are read as the signed 16-bit integers of the narrow
    // loops (the same bits); a band pass only reads its rows.
    pass_.ReadFrom(reinterpret_cast<Sample*>(const_cast<std::uint16_t*>(rows)));
    const int primed = std::min(first, lags_);
    for (int r = 0; r < primed; ++r) pass_.Prime();
    for (int r = 0; r < count; ++r) pass_.AddRow();
    AddBandTotals(pass_.Totals(), first, height_, lags_, totals);
  }

 private:
  int height_;
  int lags_;
  TSumsPass<K, kShape, TRowPlace::Band> pass_;
};

template <class K>
std::unique_ptr<TBandNoiseSums::TEngine> MakeBandEngine(int width, int height, int lags) {
  switch (ShapeFor(lags)) {
    case TPassShape::ResultLags: return std::make_unique<TRowBandEngine<K, TPassShape::ResultLags>>(width, height, lags);
    case TPassShape::LagOne: return std::make_unique<TRowBandEngine<K, TPassShape::LagOne>>(width, height, lags);
    case TPassShape::AnyLags: break;
  }
  return std::make_unique<TRowBandEngine<K, TPassShape::AnyLags>>(width, height, lags);
}

}  // namespace

TBandNoiseSums::TBandNoiseSums(std::int32_t width, std::int32_t height, std::uint32_t maxValue, int lags)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), maxValue_(maxValue) {
  engine_ = IsNarrow(maxValue, width_) ? MakeBandEngine<TNarrow>(width_, height_, lags)
                                       : MakeBandEngine<TWide>(width_, height_, lags);
}

TBandNoiseSums::~TBandNoiseSums() = default;

void TBandNoiseSums::AddBand(const std::uint16_t* rows, std::int32_t first, std::int32_t count) {
  engine_->AddBand(rows, first, count);
}

std::size_t BandRowStride(std::int32_t width) { return static_cast<std::size_t>(std::max(width, 0)) + kRowPadding; }

void TBandNoiseSums::Merge(const TBandNoiseSums& other) { AddTotals(other.engine_->totals, engine_->totals); }

TNoiseSums TBandNoiseSums::Finish() const {
  const TPassTotals& totals = engine_->totals;
  const int lags = static_cast<int>(totals.laggedProducts.size());
  return FinishSums(totals, width_, lags, RouteOf(maxValue_, width_, height_));
}

// ---- Tiles side by side -----------------------------------------------------

class TTileBandSums::TEngine {
 public:
  virtual ~TEngine() = default;
  virtual void AddRow(const std::uint16_t* samples) = 0;
  virtual std::vector<TNoiseSums> FinishBand() = 0;

};

namespace {

// One pass per tile column, each on its own columns of the shared ring; a
// pass at lag 1 reads one sample past its width but takes nothing from it,
// so a segment needs no zeros after it. Tiles are printed from exact rationals, so their
// sums carry the exact route.
template <class K>
class TBandEngine final : public TTileBandSums::TEngine {
 public:
  TBandEngine(int columns, int tileWidth)
      : columns_(columns), tileWidth_(tileWidth), ring_(2 * Stride(columns, tileWidth)) {
    passes_.reserve(columns_);
    const std::size_t stride = Stride(columns_, tileWidth_);
    for (int k = 0; k < columns_; ++k) passes_.emplace_back(tileWidth_, 1, ring_.data() + k * tileWidth_, stride);
  }

  void AddRow(const std::uint16_t* samples) override {
    CopyRow(samples, columns_ * tileWidth_, passes_.front().NextRow());
    for (TSumsPass<K, TPassShape::LagOne>& pass : passes_) pass.AddRow();
  }

  std::vector<TNoiseSums> FinishBand() override {
    std::vector<TNoiseSums> tiles;
    tiles.reserve(passes_.size());
    for (TSumsPass<K, TPassShape::LagOne>& pass : passes_) {
      tiles.push_back(pass.Finish(TFormulaRoute::ExactInteger));
      pass.Restart();
    }
    return tiles;
  }

 private:
  static std::size_t Stride(int columns, int tileWidth) {
    return static_cast<std::size_t>(columns) * tileWidth + kRowPadding;
  }

  int columns_;
  int tileWidth_;
  std::vector<typename K::Sample> ring_;
  std::vector<TSumsPass<K, TPassShape::LagOne>> passes_;
};

}  // namespace

TTileBandSums::TTileBandSums(std::int32_t columns, std::int32_t tileWidth, std::uint32_t maxValue) {
  columns = std::max(columns, 1);
  tileWidth = std::max(tileWidth, 1);
  const bool narrow = maxValue <= 255 && tileWidth <= kNarrowMaxWidth;
  if (narrow) {
    engine_ = std::make_unique<TBandEngine<TNarrow>>(columns, tileWidth);
  } else {
    engine_ = std::make_unique<TBandEngine<TWide>>(columns, tileWidth);
  }
}

TTileBandSums::~TTileBandSums() = default;

void TTileBandSums::AddRow(const std::uint16_t* samples) { engine_->AddRow(samples); }

std::vector<TNoiseSums> TTileBandSums::FinishBand() { return engine_->FinishBand(); }

TNoiseSums TRowNoiseSums::Finish() const { return engine_->Finish(RouteOf(maxValue_, width_, rows_)); }

TSummedRowNoiseSums::TSummedRowNoiseSums(std::int32_t width, int lags)
    : row_(static_cast<std::size_t>(std::max(width, 0))),
      engine_(MakeEngine<TSummed, TEngine>(std::max(width, 0), lags)) {}

TSummedRowNoiseSums::~TSummedRowNoiseSums() = default;

void TSummedRowNoiseSums::AddRow(const std::uint32_t* sums) { engine_->AddRow(sums); }

TNoiseSums TSummedRowNoiseSums::Finish() const { return engine_->Finish(TFormulaRoute::ExactInteger); }

}  // namespace mottlex

// The exact integer sums behind the noise statistics, gathered in one pass
// over the rows of an image, whichever source they come from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/ImageStore.h"
#include "image/RowReader.h"
#include "Outcomes.h"

namespace mottlex {

// The lags of the result file, 1..kResultLags in each direction.
inline constexpr int kResultLags = 10;

// Wide enough for every sum of the largest image: 2^31 pixels of 16 bits give
// sums of squares near 2^63 and n * S2 near 2^94.
using TExactSum = __int128;

// Count, sum and sum of squares of the values of one window: samples for the
// overall statistic, differences x(r,c) - x(r+j,c) or x(r,c) - x(r,c+j) for a
// lag. Exact integers.
struct TWindowSums {
  std::int64_t count = 0;
  TExactSum sum = 0;
  TExactSum sumOfSquares = 0;
};

// How the statistics are formed from the sums. Within 8-bit samples and
// 2000 x 2000 pixels the extended-precision route gives the digits the tool
// has always printed; past it S1^2 no longer fits the extended significand,
// and n * S2 - S1^2 is formed exactly in integers first.
enum class TFormulaRoute {
  Extended,
  ExactInteger,
};

struct TNoiseSums {
  TWindowSums overall;
  std::vector<TWindowSums> vertical;    // index = lag 1..Lags(), 0 unused
  std::vector<TWindowSums> horizontal;  // index = lag 1..Lags(), 0 unused
  TFormulaRoute route = TFormulaRoute::Extended;
  int Lags() const { return static_cast<int>(vertical.size()) - 1; }
};

// Reads rows 0..height-1, columns 0..width-1 of `grid` once, gathering lags
// 1..lags (at least 1). A window that lies outside a small image gets count 0.
TNoiseSums GatherNoiseSums(const TSampleGrid& grid, std::int32_t width, std::int32_t height,
                           int lags = kResultLags);

// Reads every row of `rows` into `sums`; nothing, or the reader's failure.
TLoadFailure GatherNoiseSums(TRowReader& rows, TNoiseSums& sums, int lags = kResultLags);

// The same sums over rows handed in one at a time, for images the grid does
// not hold: any width up to 65535, samples up to 16 bits. Memory holds the
// last lags + 1 rows only.
class TRowNoiseSums {
 public:
  TRowNoiseSums(std::int32_t width, std::uint32_t maxValue, int lags = kResultLags);
  ~TRowNoiseSums();
  TRowNoiseSums(const TRowNoiseSums&) = delete;
  TRowNoiseSums& operator=(const TRowNoiseSums&) = delete;

  // A buffer of `width` samples for the next row.
  std::uint16_t* RowBuffer() { return row_.data(); }
  // Adds the row in RowBuffer() as the image's next row.
  void AddRow() { AddRow(row_.data()); }
  // Adds `width` samples held elsewhere as the image's next row.
  void AddRow(const std::uint16_t* samples);
  TNoiseSums Finish() const;

  class TEngine;  // one per sample width and lag count

 private:
  std::vector<std::uint16_t> row_;
  std::unique_ptr<TEngine> engine_;
  std::int32_t width_;
  std::int32_t rows_ = 0;
  std::uint32_t maxValue_;
};

// The same sums over bands of an image's rows handed in any order, so that
// several threads can share an image: each thread gathers its bands in a
// TBandNoiseSums of its own, and Merge then adds them up. The sums are exact
// integers, so the result is TRowNoiseSums's to the last digit, however the
// rows are cut into bands and whichever thread takes which.
class TBandNoiseSums {
 public:
  // For an image of `height` rows of `width` samples up to `maxValue`.
  TBandNoiseSums(std::int32_t width, std::int32_t height, std::uint32_t maxValue, int lags = kResultLags);
  ~TBandNoiseSums();
  TBandNoiseSums(const TBandNoiseSums&) = delete;
  TBandNoiseSums& operator=(const TBandNoiseSums&) = delete;

  // Rows first .. first + count - 1 of the image: `rows` holds the
  // min(first, lags) rows before them, then them, BandRowStride(width)
  // samples apart, each row's `width` samples followed by zeros. Read in
  // place.
  void AddBand(const std::uint16_t* rows, std::int32_t first, std::int32_t count);
  // Takes in the bands another gathered (for the same image).
  void Merge(const TBandNoiseSums& other);
  // Once every row of the image has been in one band.
  TNoiseSums Finish() const;

  class TEngine;  // one per sample width and lag count

 private:
  std::unique_ptr<TEngine> engine_;
  std::int32_t width_;
  std::int32_t height_;
  std::uint32_t maxValue_;
};

// The samples from one row of a band to the next: the width and room for
// the zeros the loops may read past a row's end.
std::size_t BandRowStride(std::int32_t width);

// The sums of a band of tiles side by side: each row handed in is cut into
// `columns` segments of `tileWidth` samples from its left end (samples past
// them are not read), and each segment feeds a pass of its own at lag 1, as
// a row of a separate image. All passes share one ring of two rows.
// FinishBand hands back each tile's sums (index = tile column) and starts
// the next band.
class TTileBandSums {
 public:
  TTileBandSums(std::int32_t columns, std::int32_t tileWidth, std::uint32_t maxValue);
  ~TTileBandSums();
  TTileBandSums(const TTileBandSums&) = delete;
  TTileBandSums& operator=(const TTileBandSums&) = delete;

  void AddRow(const std::uint16_t* samples);
  std::vector<TNoiseSums> FinishBand();

  class TEngine;  // one per sample width

 private:
  std::unique_ptr<TEngine> engine_;
};

// Most images whose pixel-by-pixel sum one TSummedRowNoiseSums takes: their
// sums stay below 2^22, their products summed over a row of 65535 below 2^60.
inline constexpr int kMaxSummedImages = 64;

// The same sums over the pixel-by-pixel sum of up to kMaxSummedImages images
// of samples up to 16 bits (repeat scans of one target): one kernel more of
// the same engine, for samples up to kMaxSummedImages x 65535.
class TSummedRowNoiseSums {
 public:
  explicit TSummedRowNoiseSums(std::int32_t width, int lags = kResultLags);
  ~TSummedRowNoiseSums();
  TSummedRowNoiseSums(const TSummedRowNoiseSums&) = delete;
  TSummedRowNoiseSums& operator=(const TSummedRowNoiseSums&) = delete;

  // A buffer of `width` sums for the next row.
  std::uint32_t* RowBuffer() { return row_.data(); }
  void AddRow() { AddRow(row_.data()); }
  void AddRow(const std::uint32_t* sums);
  // The sums' route is always ExactInteger: the figures of a sum image are
  // formed from exact rationals only.
  TNoiseSums Finish() const;

  class TEngine;

 private:
  std::vector<std::uint32_t> row_;
  std::unique_ptr<TEngine> engine_;
};

}  // namespace mottlex

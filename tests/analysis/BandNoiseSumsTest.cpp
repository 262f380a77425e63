// The sums engine over bands of rows: bands of any size, gathered in any
// order by several engines and merged, give the one pass's sums exactly; the
// threaded gather gives them for any thread count, and a reader's failure
// ends it with that failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NoiseImage.h"
#include "stats/NoiseSums.h"
#include "stats/ThreadedNoiseSums.h"

namespace mottlex {
namespace {

using testing::TNoiseImage;
using testing::UniformNoise;

TNoiseSums OnePass(const TNoiseImage& image, int lags) {
  TRowNoiseSums sums(image.width, image.maxValue, lags);
  for (std::int32_t r = 0; r < image.height; ++r) sums.AddRow(image.Row(r));
  return sums.Finish();
}

void ExpectSameWindow(const TWindowSums& actual, const TWindowSums& expected) {
  EXPECT_EQ(actual.count, expected.count);
  EXPECT_TRUE(actual.sum == expected.sum);
  EXPECT_TRUE(actual.sumOfSquares == expected.sumOfSquares);
}

void ExpectSameSums(const TNoiseSums& actual, const TNoiseSums& expected) {
  ASSERT_EQ(actual.Lags(), expected.Lags());
  EXPECT_EQ(actual.route, expected.route);
  ExpectSameWindow(actual.overall, expected.overall);
  for (int lag = 1; lag <= expected.Lags(); ++lag) {
    SCOPED_TRACE("lag " + std::to_string(lag));
    ExpectSameWindow(actual.vertical[lag], expected.vertical[lag]);
    ExpectSameWindow(actual.horizontal[lag], expected.horizontal[lag]);
  }
}

// Rows first..end - 1 as a band's buffer lays them out: BandRowStride apart,
// zeros after each. Ones stand in the padding of a buffer that should have
// held zeros, so that a pass reading past a row shows.
std::vector<std::uint16_t> BandBuffer(const TNoiseImage& image, std::int32_t first, std::int32_t end) {
  const std::size_t stride = BandRowStride(image.width);
  std::vector<std::uint16_t> rows(stride * static_cast<std::size_t>(end - first + 1), 1);
  for (std::int32_t r = first; r < end; ++r) {
    std::uint16_t* row = rows.data() + (r - first) * stride;
    std::copy_n(image.Row(r), image.width, row);
    std::fill(row + image.width, row + stride, std::uint16_t{0});
  }
  return rows;
}

// Cuts the image into bands of `bandRows`, hands them last band first to
// two engines in turn, and merges the second into the first.
TNoiseSums Banded(const TNoiseImage& image, int lags, std::int32_t bandRows) {
  TBandNoiseSums even(image.width, image.height, image.maxValue, lags);
  TBandNoiseSums odd(image.width, image.height, image.maxValue, lags);
  std::vector<std::int32_t> firsts;
  for (std::int32_t first = 0; first < image.height; first += bandRows) firsts.push_back(first);
  std::reverse(firsts.begin(), firsts.end());
  for (std::size_t k = 0; k < firsts.size(); ++k) {
    const std::int32_t first = firsts[k];
    const std::int32_t primed = std::min(first, lags);
    const std::int32_t count = std::min(bandRows, image.height - first);
    const std::vector<std::uint16_t> rows = BandBuffer(image, first - primed, first + count);
    (k % 2 ? odd : even).AddBand(rows.data(), first, count);
  }
  even.Merge(odd);
  return even.Finish();
}

TEST(BandNoiseSums, GiveTheOnePassSumsForAnyBandsAndLags) {
  struct TCase {
    std::int32_t width, height;
    std::uint32_t maxValue;
  };
  const TCase images[] = {{37, 150, 255}, {300, 75, 65535}, {1, 70, 255}, {20, 9, 4095}, {5, 1, 255}};
  for (const TCase& c : images) {
    const TNoiseImage image = UniformNoise(c.width, c.height, c.maxValue, 11u + c.width);
    for (int lags : {1, 10, 64}) {
      const TNoiseSums expected = OnePass(image, lags);
      for (std::int32_t bandRows : {1, 3, 10, 64, 65, 200}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", max " +
                     std::to_string(c.maxValue) + ", lags " + std::to_string(lags) + ", bands of " +
                     std::to_string(bandRows));
        ExpectSameSums(Banded(image, lags, bandRows), expected);
      }
    }
  }
}

// The image's rows in order, failing at `failAt` (none: never).
class TImageRows final : public TRowReader {
 public:
  TImageRows(const TNoiseImage& image, std::int32_t failAt) : image_(image), failAt_(failAt) {
    info_.width = image.width;
    info_.height = image.height;
    info_.maxValue = image.maxValue;
    info_.bitsPerSample = image.maxValue > 255 ? 16 : 8;
  }
  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (next_ == failAt_) return TLoadOutcome::InputTruncated;
    std::copy_n(image_.Row(next_++), image_.width, samples);
    return {};
  }

 private:
  const TNoiseImage& image_;
  std::int32_t failAt_;
  std::int32_t next_ = 0;
  TImageInfo info_;
};

TEST(ThreadedNoiseSums, GiveTheOnePassSumsOnAnyThreadCount) {
  const std::int32_t width = 1500;
  const std::int32_t band = BandRowsFor(width);
  for (std::int32_t height : {band - 1, band, band + 1, 2 * band + 5, 7 * band - 3}) {
    for (std::uint32_t maxValue : {255u, 65535u}) {
      const TNoiseImage image = UniformNoise(width, height, maxValue, 5u + height);
      for (int lags : {10, 64}) {
        const TNoiseSums expected = OnePass(image, lags);
        for (int threads : {1, 2, 3, 8}) {
          SCOPED_TRACE(std::to_string(height) + " rows, max " + std::to_string(maxValue) + ", lags " +
                       std::to_string(lags) + ", threads " + std::to_string(threads));
          TImageRows rows(image, -1);
          TNoiseSums sums;
          ASSERT_FALSE(GatherNoiseSumsOnThreads(rows, sums, lags, threads));
          ExpectSameSums(sums, expected);
        }
      }
    }
  }
}

TEST(ThreadedNoiseSums, EndWithTheReadersFailure) {
  const std::int32_t width = 800;
  const TNoiseImage image = UniformNoise(width, 5 * BandRowsFor(width), 255, 3);
  for (std::int32_t failAt : {0, BandRowsFor(width) + 1, image.height - 1}) {
    SCOPED_TRACE(failAt);
    TImageRows rows(image, failAt);
    TNoiseSums sums;
    const TLoadFailure failure = GatherNoiseSumsOnThreads(rows, sums, kResultLags, 4);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, TLoadOutcome::InputTruncated);
  }
}

}  // namespace
}  // namespace mottlex

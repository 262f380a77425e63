// The sums engine fed row by row: the same sums as the grid pass, exact at
// 16 bits and on the widest rows, and the statistics past 8 bits and
// 2000 x 2000 correctly rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "BitmapWriter.h"
#include "ExactStatistics.h"
#include "Fixtures.h"
#include "LiteralNoise.h"
#include "NoiseImage.h"
#include "output/ResultFile.h"
#include "RecordingReporter.h"
#include "stats/NoiseSums.h"
#include "stats/StatisticFormulas.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TNoiseImage;
using testing::UniformNoise;

// The pixels are copied in their existing order and the maximum is set to 255, so an image built
// here falls under the 8-bit limit that helps to choose the route.
TNoiseImage FromRecipe(const TBitmapRecipe& recipe) {
  return {recipe.width, recipe.height, 255, {recipe.pixels.begin(), recipe.pixels.end()}};
}

// Feeds the rows first to last, or last to first.
TNoiseSums SumsByRows(const TNoiseImage& image, bool lastRowFirst = false, int lags = kResultLags) {
  // The constructor gets the width, the maximum value and the lag count but no height. The number
  // of rows is known only once they have all been added, although the height also bears on the
  // route.
  TRowNoiseSums sums(image.width, image.maxValue, lags);
  for (std::int32_t i = 0; i < image.height; ++i) {
    const std::int32_t r = lastRowFirst ? image.height - 1 - i : i;
    // RowBuffer() is asked for again before each AddRow(), so the helper never relies on a pointer
    // from an earlier row. The row offset is widened to 64 bits before the multiplication.
    std::copy_n(image.samples.begin() + std::int64_t{r} * image.width, image.width, sums.RowBuffer());
    sums.AddRow();
  }
  // With a height of 0 this is reached without a single AddRow().
  return sums.Finish();
}

TWindowSums PlainWindow(const TNoiseImage& image, int rowLag, int columnLag) {
  return testing::PlainWindowSums(image.samples, image.width, image.height, rowLag, columnLag);
}

// Taking the rows in the opposite order turns each vertical difference a - b into b - a. A column
// 3, 5, 10 at lag 1 gives 2 + 5 = 7 one way and -7 the other, while the count of 2 and the sum of
// squares of 29 stay the same. Hence only the sum may differ, and only in sign.
void ExpectSameWindow(const TWindowSums& actual, const TWindowSums& expected, bool signMayFlip) {
  EXPECT_EQ(actual.count, expected.count);
  EXPECT_TRUE(actual.sum == expected.sum || (signMayFlip && actual.sum == -expected.sum));
  EXPECT_TRUE(actual.sumOfSquares == expected.sumOfSquares);
}

// The loop runs to the lag count that the sums themselves report, so a caller that asks for a
// particular number of lags has to check Lags() first, or missing lags would go unnoticed. Lag 0
// stands for the whole image and is compared through the overall window.
void ExpectPlainSums(const TNoiseImage& image, const TNoiseSums& sums) {
  ExpectSameWindow(sums.overall, PlainWindow(image, 0, 0), false);
  for (int lag = 1; lag <= sums.Lags(); ++lag) {
    SCOPED_TRACE(lag);
    ExpectSameWindow(sums.vertical[lag], PlainWindow(image, lag, 0), true);
    ExpectSameWindow(sums.horizontal[lag], PlainWindow(image, 0, lag), false);
  }
}

TEST(RowNoiseSums, GiveTheGridPassSumsWhateverTheRowOrder) {
  // The sizes touch the 2000 limit on either side without passing it, so the extended route is
  // expected for all of them. At 5 x 100 the horizontal lags from 5 up have no pairs. 0 x 5 adds
  // five empty rows, and 7 x 0 adds none.
  const std::pair<int, int> sizes[] = {{11, 11}, {12, 11}, {37, 23}, {2000, 13}, {13, 2000}, {5, 100}, {1, 1}, {0, 5}, {7, 0}};
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const TBitmapRecipe recipe = NoisyBitmap(width, height, 7);
    const TNoiseSums grid = GatherNoiseSums(*testing::GridOf(recipe), width, height);
    const TNoiseImage image = FromRecipe(recipe);
    for (bool lastRowFirst : {true, false}) {
      const TNoiseSums rows = SumsByRows(image, lastRowFirst);
      EXPECT_EQ(rows.route, TFormulaRoute::Extended);
      ExpectSameWindow(rows.overall, grid.overall, false);
      for (int lag = 1; lag <= kResultLags; ++lag) {
        // Fed last row first, the vertical sums must match the grid pass in sign too; fed first to
        // last they may be negated. Horizontal sums get no such allowance, because the row order
        // does not change the order of samples within a row.
        ExpectSameWindow(rows.vertical[lag], grid.vertical[lag], !lastRowFirst);
        ExpectSameWindow(rows.horizontal[lag], grid.horizontal[lag], false);
      }
    }
  }
}

TEST(RowNoiseSums, AreExactAtSixteenBitsAndOnTheWidestRows) {
  TNoiseImage extremes = UniformNoise(65535, 11, 65535, 3);
  // Runs of three zeros and three 65535s. As 65535 / 3 = 21845 is odd, each row starts in the
  // opposite phase to the one above, so every vertical difference at lag 1 is 65535 in size, as is
  // every horizontal one at lag 3. Its square, 4294836225, nearly fills 32 bits on its own.
  for (std::size_t i = 0; i < extremes.samples.size(); ++i) extremes.samples[i] = (i / 3) % 2 ? 65535 : 0;
  const TNoiseImage cases[] = {
      UniformNoise(300, 200, 65535, 1),   // 16 bits, wide kernel
      UniformNoise(40000, 12, 255, 2),    // 8 bits, too wide for 16-bit row sums
      extremes,                    // the largest products a row can hold
      UniformNoise(11, 11, 1023, 4),
  };
  for (const TNoiseImage& image : cases) {
    SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
    const TNoiseSums sums = SumsByRows(image);
    EXPECT_EQ(sums.route, TFormulaRoute::ExactInteger);
    ExpectPlainSums(image, sums);
  }
}

// Any number of lags: every lag against the plain sums, from rows of either
// width and from the grid, including lags past the image's sides.
TEST(RowNoiseSums, GatherAnyNumberOfLagsExactly) {
  // With 64 lags, the 20 x 11 image has no pairs from horizontal lag 20 and vertical lag 11 on,
  // and the 40 x 75 image runs out only horizontally. The 90 x 70 image has pairs at every lag.
  const TNoiseImage cases[] = {UniformNoise(90, 70, 255, 12), UniformNoise(40, 75, 65535, 13), UniformNoise(20, 11, 255, 14)};
  for (const TNoiseImage& image : cases) {
    SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
    for (int lags : {1, 3, 64}) {
      SCOPED_TRACE(lags);
      const TNoiseSums sums = SumsByRows(image, false, lags);
      ASSERT_EQ(sums.Lags(), lags);
      ExpectPlainSums(image, sums);
    }
  }
  const TBitmapRecipe recipe = NoisyBitmap(90, 70, 15);
  for (int lags : {1, 64}) {
    const TNoiseSums grid = GatherNoiseSums(*testing::GridOf(recipe), recipe.width, recipe.height, lags);
    ASSERT_EQ(grid.Lags(), lags);
    ExpectPlainSums(FromRecipe(recipe), grid);
  }
}

// The sum image of repeat scans: sums of up to kMaxSummedImages 16-bit
// samples, on the widest rows and at the largest values, through the result
// file's lags and the unrolled-free path of any lag count.
TEST(RowNoiseSums, SumImagesAreExactAtTheLargestSums) {
  // Both this product and the kLargest + 1 used as a modulus below must fit in 32 bits. That holds
  // for up to 65536 images; at 65537 the + 1 would wrap to 0.
  constexpr std::uint32_t kLargest = std::uint32_t{kMaxSummedImages} * 65535;
  struct TCase {
    std::int32_t width;
    std::int32_t height;
    int lags;
    std::function<std::uint32_t(std::size_t)> value;
  };
  // The fixed seed makes the samples repeatable. Both random cases draw from this one generator in
  // turn, so resizing the first also changes the data of the second.
  std::mt19937 random(23);
  // The first case makes the lag differences as large as they can be. The second makes the overall
  // sums largest while every difference is zero. In the last, % 131071 gives 0 to 131070, which is
  // 2 x 65535, the range of two added 16-bit samples.
  const TCase cases[] = {
      {65535, 12, kResultLags, [](std::size_t i) { return (i / 3) % 2 ? kLargest : 0u; }},
      {65535, 11, kResultLags, [](std::size_t) { return kLargest; }},
      {301, 67, 64, [&](std::size_t) { return static_cast<std::uint32_t>(random() % (kLargest + 1)); }},
      {40, 30, 3, [&](std::size_t) { return static_cast<std::uint32_t>(random() % 131071); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", lags " + std::to_string(c.lags));
    std::vector<std::uint32_t> samples(std::size_t(c.width) * c.height);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = c.value(i);
    TSummedRowNoiseSums sums(c.width, c.lags);
    for (std::int32_t r = 0; r < c.height; ++r) {
      std::copy_n(samples.begin() + std::int64_t{r} * c.width, c.width, sums.RowBuffer());
      sums.AddRow();
    }
    const TNoiseSums gathered = sums.Finish();
    ASSERT_EQ(gathered.Lags(), c.lags);
    ExpectSameWindow(gathered.overall, testing::PlainWindowSums(samples, c.width, c.height, 0, 0), false);
    for (int lag = 1; lag <= c.lags; ++lag) {
      SCOPED_TRACE(lag);
      // No sign flip is allowed here: fed first to last, the vertical sums must have the sign of
      // the plain ones.
      ExpectSameWindow(gathered.vertical[lag], testing::PlainWindowSums(samples, c.width, c.height, lag, 0), false);
      ExpectSameWindow(gathered.horizontal[lag], testing::PlainWindowSums(samples, c.width, c.height, 0, lag), false);
    }
  }
}

TEST(RowNoiseSums, TakeTheExtendedRouteOnlyWithinEightBitsAndTwoThousandPixels) {
  // Both limits are inclusive: 2000 x 2000 at 255 still qualifies, while 2001 on either side or a
  // maximum of 256 is enough to leave the extended route.
  EXPECT_EQ(SumsByRows(UniformNoise(2000, 2000, 255, 5)).route, TFormulaRoute::Extended);
  EXPECT_EQ(SumsByRows(UniformNoise(2001, 11, 255, 5)).route, TFormulaRoute::ExactInteger);
  EXPECT_EQ(SumsByRows(UniformNoise(11, 2001, 255, 5)).route, TFormulaRoute::ExactInteger);
  EXPECT_EQ(SumsByRows(UniformNoise(11, 11, 256, 5)).route, TFormulaRoute::ExactInteger);
  EXPECT_EQ(SumsByRows(UniformNoise(11, 11, 1, 5)).route, TFormulaRoute::Extended);
}

// A 16-bit image holding 257 v measures the ratios of v, and every deviation
// is the correctly rounded value of 257 times the exact deviation of v.
TEST(RowNoiseSums, SixteenBitScaledImageGivesCorrectlyRoundedDeviations) {
  testing::TScratchDirectory folder;
  const TNoiseImage eightBit = UniformNoise(150, 90, 255, 11);
  TNoiseImage sixteenBit = eightBit;
  sixteenBit.maxValue = 65535;
  // 255 * 257 = 65535, so the scaled samples fill the 16-bit range without overflowing.
  for (auto& s : sixteenBit.samples) s = static_cast<std::uint16_t>(s * 257);

  testing::TRecordingReporter reporter;
  ASSERT_EQ(MeasureNoise(SumsByRows(eightBit), reporter), TNoiseOutcome::Measured);
  // These lines are read before the second measurement, because ResultLines() takes no argument to
  // say which run is wanted.
  const std::vector<std::string> eightBitLines = testing::ResultLines();
  ASSERT_EQ(MeasureNoise(SumsByRows(sixteenBit), reporter), TNoiseOutcome::Measured);
  const std::vector<std::string> lines = testing::ResultLines();
  ASSERT_EQ(lines.size(), 23u);

  const TNoiseSums sums = SumsByRows(eightBit);
  // The expected value starts from the integer sums of the 8-bit image with 257 as a factor.
  // Multiplying the printed 8-bit deviation instead would round twice.
  auto expectDeviation = [&](const std::string& line, const TWindowSums& w, bool lag) {
    EXPECT_EQ(testing::ResultFields(line)[1], testing::CorrectlyRoundedDeviation(w, lag, 257)) << line;
  };
  expectDeviation(lines[0], sums.overall, false);
  for (int lag = 1; lag <= kResultLags; ++lag) {
    // Vertical lag 1 is at index 2 and horizontal lag 1 at index 13; indexes 1 and 12 hold no lag.
    expectDeviation(lines[1 + lag], sums.vertical[lag], true);
    expectDeviation(lines[12 + lag], sums.horizontal[lag], true);
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (i == 12) continue;
    // The factor 257 cancels in a ratio, so the two images must agree here although they take
    // different routes.
    EXPECT_EQ(testing::ResultFields(lines[i])[2], testing::ResultFields(eightBitLines[i])[2]) << "ratio of line " << i + 1;
  }
}

// Beyond 8 bits or 2000 x 2000 the exact route must print what the plain
// transcription prints while its sums and S1^2 are still exact.
TEST(RowNoiseSums, LargeImageAgreesWithThePlainTranscription) {
  testing::TScratchDirectory folder;
  // The first image passes only the size limit, the second only the 8-bit limit.
  for (const TNoiseImage& image : {UniformNoise(2600, 2300, 255, 9), UniformNoise(400, 300, 65535, 10)}) {
    SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
    testing::TRecordingReporter reporter;
    ASSERT_EQ(MeasureNoise(SumsByRows(image), reporter), TNoiseOutcome::Measured);
    const TLiteralNoise literal = LiteralMeasureNoise(image.samples, image.width, image.height);
    EXPECT_EQ(testing::ReadWholeFile(kResultFileName), literal.file);
    // The result file is compared in full, but of the reporter calls only the number is.
    ASSERT_EQ(reporter.calls.size(), literal.shown.size());
  }
}

}  // namespace
}  // namespace mottlex

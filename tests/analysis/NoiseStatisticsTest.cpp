// The statistics stage: exact lines of "resultSD.csv", the shown ratios, and
// agreement byte for byte with a plain 21-pass transcription.
#include "output/ResultFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Exceptions.h"
#include "Fixtures.h"
#include "LiteralNoise.h"
#include "RecordingReporter.h"
#include "ScratchDevices.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::GridOf;
using testing::ResultLines;
using testing::TRecordingReporter;
using testing::TScratchDirectory;

// Open descriptors among the lowest 4096: the system hands out the lowest
// free number, so one left open shows here.
int OpenDescriptors() {
  // With F_GETFD, fcntl answers -1 for a number that is not open and the descriptor's flags
  // otherwise, so the loop counts without opening or changing anything. Only a difference between
  // two counts tells something, since the process has descriptors of its own.
  int count = 0;
  for (int descriptor = 0; descriptor < 4096; ++descriptor) count += ::fcntl(descriptor, F_GETFD) != -1;
  return count;
}

// Each test starts with a fresh folder and reporter. Within one test, Measure calls share both:
// the result file is written anew, while the reporter's calls must be cleared by hand.
class NoiseStatisticsTest : public ::testing::Test {
 protected:
  TNoiseOutcome Measure(const TBitmapRecipe& recipe) {
    // Width and height travel beside the grid, so all three must come from the same recipe.
    return MeasureNoise(*GridOf(recipe), recipe.width, recipe.height, reporter);
  }
  // Held for its lifetime alone: the tests name "resultSD.csv" by a relative path, which must lead
  // into this directory.
  TScratchDirectory folder;
  TRecordingReporter reporter;
};

TEST_F(NoiseStatisticsTest, VerticalStripesGiveTheKnownLines) {
  EXPECT_EQ(Measure(testing::VerticalStripes()), TNoiseOutcome::Measured);
  // The counts follow from a picture 12 wide and 11 high: 12 * (11 - lag) vertical pairs, 11 * (12
  // - lag) horizontal ones. Half the pixels are 0 and half 255, so the overall deviation with
  // divisor n - 1 is 127.5 * sqrt(132 / 131) = 127.98572. Horizontal lag 1 gives differences of
  // 255 either way, whose deviation over sqrt(2) is 180.31223; divided by the overall value, that
  // is the ratio 1.40885. Even lags compare equal stripes and give 0.
  EXPECT_THAT(ResultLines(),
              ElementsAre("0,127.98572,1.000,132", "Tate", "1,0.00000,0.00000,120", "2,0.00000,0.00000,108",
                          "3,0.00000,0.00000,96", "4,0.00000,0.00000,84", "5,0.00000,0.00000,72",
                          "6,0.00000,0.00000,60", "7,0.00000,0.00000,48", "8,0.00000,0.00000,36",
                          "9,0.00000,0.00000,24", "10,0.00000,0.00000,12", "Yoko", "1,180.31223,1.40885,121",
                          "2,0.00000,0.00000,110", "3,180.10768,1.40725,99", "4,0.00000,0.00000,88",
                          "5,179.63308,1.40354,77", "6,0.00000,0.00000,66", "7,178.29750,1.39310,55",
                          "8,0.00000,0.00000,44", "9,172.63582,1.34887,33", "10,0.00000,0.00000,22"));
  // Only lags 1 and 2 of each direction are shown, as ratios with at most four decimals: 1.408846
  // is 1.40885 in the file but 1.4088 here.
  EXPECT_THAT(reporter.calls, ElementsAre("result VerticalLag1 0", "result VerticalLag2 0",
                                          "result HorizontalLag1 1.4088", "result HorizontalLag2 0"));
}

TEST_F(NoiseStatisticsTest, TurnedStripesExchangeTheSections) {
  EXPECT_EQ(Measure(testing::HorizontalStripes()), TNoiseOutcome::Measured);
  const auto lines = ResultLines();
  // One overall line, then two headings with ten lags each: 1 + 2 * 11 = 23. Vertical lags stand
  // at 2 to 11, horizontal ones at 13 to 22. The size must be asserted before any indexing.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "0,127.98572,1.000,132");
  EXPECT_EQ(lines[2], "1,180.31223,1.40885,121");
  EXPECT_EQ(lines[10], "9,172.63582,1.34887,33");
  EXPECT_EQ(lines[13], "1,0.00000,0.00000,120");
  EXPECT_EQ(lines[22], "10,0.00000,0.00000,12");
  EXPECT_THAT(reporter.calls, ElementsAre("result VerticalLag1 1.4088", "result VerticalLag2 0",
                                          "result HorizontalLag1 0", "result HorizontalLag2 0"));
}

TEST_F(NoiseStatisticsTest, UniformImagesHaveNoNoiseEvenAtLargeSizes) {
  // Two pixels are the fewest that a divisor of n - 1 allows. In the large white images the
  // squares alone add up to about 2.6e11, more than 32 bits hold, and a rounding error that left a
  // tiny deviation would turn NoNoise into Measured.
  const struct {
    std::int32_t width, height;
    std::uint8_t value;
    const char* line;
  } cases[] = {{2, 1, 9, "0,0.00000,1.000,2"},
               {1999, 1999, 255, "0,0.00000,1.000,3996001"},
               {1900, 1922, 255, "0,0.00000,1.000,3651800"},
               {2000, 2000, 0, "0,0.00000,1.000,4000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Measure(testing::Uniform(c.width, c.height, c.value)), TNoiseOutcome::NoNoise);
    // The file ends after the overall line, as every ratio would divide by an overall deviation of
    // 0.
    EXPECT_THAT(ResultLines(), ElementsAre(c.line));
  }
  EXPECT_TRUE(reporter.calls.empty());
}

TEST_F(NoiseStatisticsTest, OneOddPixelInTheLargestImageIsNoise) {
  TBitmapRecipe recipe = testing::Uniform(2000, 2000, 200);
  // One pixel off by 1 among n gives a deviation of sqrt(1 / n), here 1 / 2000 = 0.0005, the
  // smallest nonzero one at this size. The index is 617 * 2000 + 567, more than ten pixels from
  // every edge.
  recipe.pixels[1234567] = 201;
  EXPECT_EQ(Measure(recipe), TNoiseOutcome::Measured);
  const auto lines = ResultLines();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "0,0.00050,1.000,4000000");
  EXPECT_THAT(lines[2], HasSubstr(",3998000"));
  EXPECT_THAT(lines[22], HasSubstr(",3980000"));
}

TEST_F(NoiseStatisticsTest, NarrowImageStopsAtTheFirstEmptyWindow) {
  const int descriptorsBefore = OpenDescriptors();
  try {
    // At 5 wide, horizontal lags 1 to 4 leave 400, 300, 200 and 100 pairs, and lag 5 leaves none,
    // which raises the error. All ten vertical lags have pairs and come first.
    Measure(NoisyBitmap(5, 100));
    FAIL() << "no error";
  } catch (const EInvalidOp& error) {
    EXPECT_THAT(error.Message(), HasSubstr("11 x 11"));
  }
  const auto lines = ResultLines();
  // Lines finished before the error stay in the file: the overall one, 11 vertical ones, the
  // heading "Yoko" and four lags.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[12], "Yoko");
  EXPECT_THAT(lines[16], ::testing::StartsWith("4,"));
  EXPECT_THAT(lines[16], ::testing::EndsWith(",100"));
  EXPECT_EQ(reporter.calls.size(), 4u);
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "the result file was left open";
}

TEST_F(NoiseStatisticsTest, TooFewPixelsForTheOverallWindowLeaveAnEmptyFile) {
  // With one pixel the divisor n - 1 is 0, and the other two have no pixels, so not even the
  // overall line can be formed.
  for (const auto& recipe : {NoisyBitmap(1, 1), NoisyBitmap(0, 5), NoisyBitmap(7, 0)}) {
    SCOPED_TRACE(::testing::Message() << recipe.width << " x " << recipe.height);
    EXPECT_THROW(Measure(recipe), EInvalidOp);
    EXPECT_EQ(testing::ReadWholeFile("resultSD.csv"), "");
  }
}

TEST_F(NoiseStatisticsTest, AgreesByteForByteWithThePlainTranscription) {
  // Modulo 5 the sum is r + 2c, so one pixel in five along a row or column is white and the rest
  // are black.
  auto extremes = [](std::int32_t r, std::int32_t c) -> std::uint8_t { return (r * 31 + c * 17) % 5 == 0 ? 255 : 0; };
  auto gradient = [](std::int32_t r, std::int32_t c) { return static_cast<std::uint8_t>((r * 3 + c) / 16); };
  const std::vector<TBitmapRecipe> images = {
      NoisyBitmap(11, 11, 1),     NoisyBitmap(12, 13, 2),      NoisyBitmap(64, 33, 3),
      NoisyBitmap(2000, 11, 4),   NoisyBitmap(11, 2000, 5),    NoisyBitmap(2000, 2000, 6),
      GrayBitmap(2000, 2000, extremes), GrayBitmap(317, 251, gradient), testing::VerticalStripes(),
      NoisyBitmap(5, 100, 7),     NoisyBitmap(100, 5, 8),      NoisyBitmap(11, 1, 9),
      NoisyBitmap(1, 30, 10),     NoisyBitmap(2, 2, 11),
  };
  // The list runs from 11 x 11, the smallest square with pairs at every lag, to 2000 x 2000, and
  // includes sizes that run out of pairs in either direction.
  for (const TBitmapRecipe& recipe : images) {
    SCOPED_TRACE(::testing::Message() << recipe.width << " x " << recipe.height);
    reporter.calls.clear();
    const auto grid = GridOf(recipe);
    const TLiteralNoise expected = LiteralMeasureNoise(*grid, recipe.width, recipe.height);
    // The file and the shown results are compared after this branch, so partial output before an
    // error must agree as well.
    if (expected.end == TLiteralNoise::TEnd::InvalidOp) {
      EXPECT_THROW(MeasureNoise(*grid, recipe.width, recipe.height, reporter), EInvalidOp);
    } else {
      EXPECT_EQ(MeasureNoise(*grid, recipe.width, recipe.height, reporter),
                expected.end == TLiteralNoise::TEnd::NoNoise ? TNoiseOutcome::NoNoise : TNoiseOutcome::Measured);
    }
    EXPECT_EQ(testing::ReadWholeFile("resultSD.csv"), expected.file);
    std::vector<std::string> expectedCalls;
    for (const auto& shown : expected.shown) {
      expectedCalls.push_back("result " + testing::SlotName(shown.slot) + " " + shown.text);
    }
    EXPECT_THAT(reporter.calls, ElementsAreArray(expectedCalls));
  }
}

TEST_F(NoiseStatisticsTest, ResultFileThatCannotBeOpenedIsReported) {
  // A directory under that name makes opening for writing fail even for a privileged user, whom
  // file permissions would not stop.
  ASSERT_EQ(::mkdir("resultSD.csv", 0700), 0);
  EXPECT_EQ(Measure(testing::VerticalStripes()), TNoiseOutcome::ResultFileNotOpened);
  EXPECT_TRUE(reporter.calls.empty());
}

TEST_F(NoiseStatisticsTest, FullDiskIsReportedAndNothingShown) {
  if (!testing::MakeDeviceNode("full", testing::TDeviceKind::Full)) GTEST_SKIP() << "no device node can be made here";
  // Opening the device succeeds and only writing fails, so this reaches a later failure than the
  // directory above.
  ASSERT_EQ(::symlink("full", "resultSD.csv"), 0);
  EXPECT_EQ(Measure(testing::VerticalStripes()), TNoiseOutcome::ResultFileNotWritten);
  // This picture would otherwise give NoNoise; the failed write must take precedence on that path
  // too.
  EXPECT_EQ(Measure(testing::Uniform(20, 20, 3)), TNoiseOutcome::ResultFileNotWritten);
  EXPECT_TRUE(reporter.calls.empty());
}

TEST_F(NoiseStatisticsTest, NoNoiseAfterSuccessLeavesOneLine) {
  ASSERT_EQ(Measure(testing::VerticalStripes()), TNoiseOutcome::Measured);
  ASSERT_EQ(Measure(testing::Uniform(30, 30, 128)), TNoiseOutcome::NoNoise);
  // The earlier run left 23 lines, so any remainder would show if the file were not emptied first.
  EXPECT_THAT(ResultLines(), ElementsAre("0,0.00000,1.000,900"));
}

}  // namespace
}  // namespace mottlex

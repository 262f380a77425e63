// The noise profile: lags past the result file's, the grain length, and the
// profile a run hands back on each way out.
#include "stats/NoiseProfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Exceptions.h"
#include "Fixtures.h"
#include "LiteralNoise.h"
#include "output/FixedDecimal.h"
#include "output/ResultFile.h"
#include "PnmWriter.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TRecordingReporter;
using testing::TScratchDirectory;

// The options keep a pointer to the caller's profile, not a copy, so the profile has to outlive
// the run they are passed to.
TRunOptions WithProfile(TNoiseProfile& profile) {
  TRunOptions options;
  options.profile = &profile;
  return options;
}

struct TGrainCase {
  const char* name;
  // Entry i is the ratio at lag i + 1; lag 0 is not listed, since a pixel differs from itself by
  // nothing.
  std::vector<double> ratios;
  bool reached;
  // Checked even when the mark is not reached, so GrainLengthOf has to give 0 then and not the
  // last lag it looked at.
  double pixels;
};

TEST(GrainLength, IsTheInterpolatedLagWhereTheRatioFirstReachesTheMark) {
  // About 0.97468. A ratio R belongs to the correlation 1 - R^2, so the mark is where the
  // correlation has fallen to 0.05. With 0.9 at lag 2 and 1.0 at lag 3 the crossing is at 2 +
  // 0.07468 / 0.1, about 2.747; a last ratio of 0.97 is still just below the mark.
  const double mark = std::sqrt(0.95);
  const TGrainCase cases[] = {
      {"white noise: from lag 0 to lag 1", {1.0, 0.99, 1.01}, true, mark},
      {"between lags 2 and 3", {0.5, 0.9, 1.0}, true, 2 + (mark - 0.9) / 0.1},
      {"exactly on lag 3", {0.2, 0.4, mark, 1.0}, true, 3},
      {"only the first crossing counts", {0.5, 1.0, 0.3, 1.0}, true, 1 + (mark - 0.5) / 0.5},
      {"never reached", {0.1, 0.5, 0.97}, false, 0},
      {"no lags", {}, false, 0},
  };
  for (const TGrainCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TGrainLength grain = GrainLengthOf(c.ratios);
    EXPECT_EQ(grain.reached, c.reached);
    EXPECT_NEAR(grain.pixels, c.pixels, 1e-12);
  }
}

TEST(ProfileLags, StopAtTheShorterSideLessOne) {
  EXPECT_EQ(ProfileLags(64, 2000, 2000), 64);
  EXPECT_EQ(ProfileLags(64, 40, 30), 29);
  EXPECT_EQ(ProfileLags(1000, 65535, 1200), 1000);
  EXPECT_EQ(ProfileLags(5, 11, 11), 5);
  // The shorter side less one would be 0 here; the count does not go below 1.
  EXPECT_EQ(ProfileLags(64, 1, 1), 1);
}

// White noise blurred by a Gaussian of width sigma has the correlation
// exp(-j^2 / 4 sigma^2) at lag j, so its ratio is sqrt(1 - exp(-j^2 / 4 sigma^2))
// and its grain length 2 sigma sqrt(ln 20), about 3.46 sigma.
std::vector<std::uint16_t> BlurredNoise(int width, int height, double sigma) {
  // The seed fixes the generator's numbers, but the standard leaves the method of
  // normal_distribution to the library, so the field can differ between standard libraries and the
  // checks on it need tolerances.
  std::mt19937 random(42);
  std::normal_distribution<double> normal;
  std::vector<double> field(std::size_t(width) * height);
  for (double& v : field) v = normal(random);
  // Four sigma to either side: for sigma 3 the radius is 12 and the kernel has 25 entries, the
  // outermost weighing exp(-8), about 0.0003. The weights are not normalised, because the scaling
  // at the end divides any common factor out.
  const int radius = static_cast<int>(std::ceil(4 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  for (int k = -radius; k <= radius; ++k) kernel[k + radius] = std::exp(-k * k / (2 * sigma * sigma));
  // One pass along one axis, wrapping at the edges so that border pixels get the same correlation
  // as inner ones. Adding the side before the remainder keeps the index from going negative, which
  // holds as long as the radius is no larger than the side. The sums go to a second buffer because
  // later pixels still need the unblurred neighbours.
  auto blur = [&](bool alongRows) {
    std::vector<double> out(field.size());
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        double sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int rr = alongRows ? r : (r + k + height) % height;
          const int cc = alongRows ? (c + k + width) % width : c;
          sum += kernel[k + radius] * field[std::size_t(rr) * width + cc];
        }
        out[std::size_t(r) * width + c] = sum;
      }
    }
    field = out;
  };
  // A Gaussian in two dimensions is the product of two in one, so a pass along each axis gives the
  // full blur at far less cost.
  blur(true);
  blur(false);
  double mean = 0, squares = 0;
  for (double v : field) mean += v / field.size();
  for (double v : field) squares += (v - mean) * (v - mean) / field.size();
  std::vector<std::uint16_t> samples(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Rescaled to a mean of 32768 and a deviation of 3000. Both ends of the 16-bit range are then
    // more than ten deviations away, so the cast does not wrap, and rounding to whole levels adds
    // next to nothing to the variance.
    samples[i] = static_cast<std::uint16_t>(std::lround(32768 + 3000 * (field[i] - mean) / std::sqrt(squares)));
  }
  return samples;
}

// Feeds samples straight to the row sums, with no file or reader between. The vector must hold
// width * height samples, as the copy does not check, and the sums and FillProfile are given the
// same lag count.
TNoiseProfile ProfileOfSamples(const std::vector<std::uint16_t>& samples, int width, int height, int lags,
                               std::uint32_t maxValue = 65535) {
  TRowNoiseSums sums(width, maxValue, lags);
  for (int r = 0; r < height; ++r) {
    // The buffer is asked for anew for each row, filled completely and only then taken in by
    // AddRow.
    std::copy_n(samples.begin() + std::size_t(r) * width, width, sums.RowBuffer());
    sums.AddRow();
  }
  TNoiseProfile profile;
  FillProfile(sums.Finish(), lags, profile);
  return profile;
}

TEST(NoiseProfile, GaussianBlurredNoiseFollowsItsKnownCurve) {
  const double sigma = 3;
  const int side = 600;
  const TNoiseProfile profile = ProfileOfSamples(BlurredNoise(side, side, sigma), side, side, 30);
  ASSERT_EQ(profile.lags.size(), 30u);
  for (const TProfileLag& lag : profile.lags) {
    // At lag 3 this is sqrt(1 - exp(-0.25)), about 0.47; by lag 30 it is 1 to within rounding.
    const double expected = std::sqrt(1 - std::exp(-lag.lag * lag.lag / (4 * sigma * sigma)));
    EXPECT_NEAR(lag.vertical.ratio, expected, 0.03) << "lag " << lag.lag;
    EXPECT_NEAR(lag.horizontal.ratio, expected, 0.03) << "lag " << lag.lag;
  }
  // About 10.4 pixels, well inside the 30 lags measured, so both directions have to reach the
  // mark.
  const double grain = 2 * sigma * std::sqrt(std::log(20.0));
  ASSERT_TRUE(profile.grainVertical && profile.grainVertical->reached);
  ASSERT_TRUE(profile.grainHorizontal && profile.grainHorizontal->reached);
  EXPECT_NEAR(profile.grainVertical->pixels, grain, 0.6);
  EXPECT_NEAR(profile.grainHorizontal->pixels, grain, 0.6);
}

TEST(NoiseProfile, WhiteNoiseHasRatiosNearOneAndAGrainUnderAPixel) {
  std::mt19937 random(3);
  std::vector<std::uint16_t> samples(400 * 300);
  // 256 divides the generator's range of 2^32, so the remainder is uniform, and no library-defined
  // distribution is involved.
  for (auto& s : samples) s = static_cast<std::uint16_t>(random() % 256);
  const TNoiseProfile profile = ProfileOfSamples(samples, 400, 300, 64, 255);
  for (const TProfileLag& lag : profile.lags) {
    EXPECT_NEAR(lag.vertical.ratio, 1, 0.02);
    EXPECT_NEAR(lag.horizontal.ratio, 1, 0.02);
  }
  // A ratio of at least 0.98 at lag 1 is already past the mark, so the crossing lies between lags
  // 0 and 1, at mark / ratio.
  EXPECT_LE(profile.grainVertical->pixels, 1.0);
  EXPECT_LE(profile.grainHorizontal->pixels, 1.0);
}

TEST(NoiseProfile, StripesAndUniformImagesGiveWhatTheReadmeSays) {
  // Columns alternate 0 and 255: across them the odd lags differ (ratio
  // sqrt(2) on a long row) and the grain is reached inside the first pixel;
  // along them nothing changes and it is never reached.
  std::vector<std::uint16_t> stripes(100 * 80);
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i % 100) % 2 ? 255 : 0;
  const TNoiseProfile striped = ProfileOfSamples(stripes, 100, 80, 20, 255);
  ASSERT_TRUE(striped.grainHorizontal->reached);
  EXPECT_LT(striped.grainHorizontal->pixels, 1.0);
  EXPECT_FALSE(striped.grainVertical->reached);
  // Index 1 is lag 2, which pairs columns of equal value, so the zero is exact.
  EXPECT_EQ(striped.lags[1].horizontal.ratio, 0);

  const TNoiseProfile uniform = ProfileOfSamples(std::vector<std::uint16_t>(50 * 40, 77), 50, 40, 20, 255);
  // With an overall deviation of 0 there is nothing to take a ratio to: the flag is set, and the
  // lags and both grain lengths stay empty.
  EXPECT_TRUE(uniform.noNoise);
  EXPECT_TRUE(uniform.lags.empty());
  EXPECT_FALSE(uniform.grainVertical.has_value());
  EXPECT_FALSE(uniform.grainHorizontal.has_value());
}

// ---- The profile a run hands back ---------------------------------------------

// Lags 1..10 of the profile are the result file's lines; the longer lags are
// the plain transcription's, on a bitmap in the store and on a 16-bit PGM.
TEST(ProfiledRun, AgreesWithTheResultFileAndThePlainTranscription) {
  TScratchDirectory folder;
  const TBitmapRecipe bitmap = NoisyBitmap(120, 90, 5);
  TPnmRecipe pgm = NoisyPnm(5, 70, 60, 65535, 6);
  struct TInput {
    std::string path;
    std::vector<std::uint16_t> rows;  // row 0 first, as the run pairs them
    int width, height;
    // The bitmap's shorter side would allow 89, so the default of 64 holds; the PGM's 60 rows
    // leave 59.
    std::size_t lags;  // 64, or the shorter side less one
  };
  const TInput inputs[] = {
      {folder.WriteBitmap("in.bmp", bitmap), {bitmap.pixels.begin(), bitmap.pixels.end()}, 120, 90, 64},
      {folder.WriteFile("in.pgm", EncodePnm(pgm)), pgm.samples, 70, 60, 59},
  };
  for (const TInput& input : inputs) {
    SCOPED_TRACE(input.path);
    TRecordingReporter plain, profiled;
    ASSERT_EQ(RunAnalysis(input.path, plain).end, TRunEnd::Measured);
    TNoiseProfile profile;
    ASSERT_EQ(RunAnalysis(input.path, profiled, WithProfile(profile)).end, TRunEnd::Measured);
    // Asking for a profile must not change what the reporter is told.
    EXPECT_EQ(profiled.calls, plain.calls);
    ASSERT_TRUE(profile.measured);
    EXPECT_EQ(profile.message, "Success!!");
    EXPECT_EQ(profile.resultFilePath, folder.Path() + "/resultSD.csv");
    EXPECT_EQ(profile.imagePath, folder.Path() + "/" + input.path);
    ASSERT_EQ(profile.lags.size(), input.lags);

    const std::vector<std::string> lines = testing::ResultLines();
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(testing::ResultFields(lines[0])[1], FixedDecimal(profile.overallDeviation, 5));
    for (int j = 1; j <= 10; ++j) {
      const TProfileLag& lag = profile.lags[j - 1];
      EXPECT_EQ(lines[1 + j], std::to_string(j) + "," + FixedDecimal(lag.vertical.deviation, 5) + "," +
                                  FixedDecimal(lag.vertical.ratio, 5) + "," + std::to_string(lag.vertical.count));
      EXPECT_EQ(lines[12 + j], std::to_string(j) + "," + FixedDecimal(lag.horizontal.deviation, 5) + "," +
                                   FixedDecimal(lag.horizontal.ratio, 5) + "," + std::to_string(lag.horizontal.count));
    }
    // The first lag past the result file's ten, one in the middle and the last one measured.
    for (int j : {11, 33, int(profile.lags.size())}) {
      SCOPED_TRACE(j);
      const TProfileLag& lag = profile.lags[j - 1];
      EXPECT_EQ(FixedDecimal(lag.vertical.deviation, 5),
                FixedDecimal(LiteralLagDeviation(input.rows, input.width, input.height, j, true), 5));
      EXPECT_EQ(FixedDecimal(lag.horizontal.deviation, 5),
                FixedDecimal(LiteralLagDeviation(input.rows, input.width, input.height, j, false), 5));
      // Each lag loses j rows of pairs: 120 x 90 at lag 11 leaves 79 * 120 = 9480.
      EXPECT_EQ(lag.vertical.count, std::int64_t{input.height - j} * input.width);
    }
  }
}

TEST(ProfiledRun, HoldsNoNumbersAfterAFailedRun) {
  TScratchDirectory folder;
  TRecordingReporter reporter;
  // One profile serves all four runs, so anything a run fails to clear shows up in the checks
  // after it. The first run succeeds to put numbers there.
  TNoiseProfile profile;
  ASSERT_EQ(RunAnalysis(folder.WriteBitmap("in.bmp", NoisyBitmap(40, 30)), reporter, WithProfile(profile)).end,
            TRunEnd::Measured);
  ASSERT_TRUE(profile.measured);

  ASSERT_EQ(RunAnalysis("missing.bmp", reporter, WithProfile(profile)).end, TRunEnd::Failed);
  EXPECT_FALSE(profile.measured);
  EXPECT_EQ(profile.message, "I can not open an input file.");
  EXPECT_TRUE(profile.lags.empty());
  EXPECT_EQ(profile.overallDeviation, 0);

  // A row of 5 pixels has no horizontal pairs from lag 5 on, though the result file lists ten
  // lags. This failure leaves RunAnalysis as an exception, yet the profile must already hold the
  // message and no numbers.
  EXPECT_THROW(RunAnalysis(folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100)), reporter, WithProfile(profile)),
               EInvalidOp);
  EXPECT_FALSE(profile.measured);
  EXPECT_THAT(profile.message, ::testing::StartsWith("Invalid floating point operation"));
  EXPECT_TRUE(profile.lags.empty());

  ASSERT_EQ(RunAnalysis(folder.WriteBitmap("flat.bmp", testing::Uniform(30, 20, 9)), reporter, WithProfile(profile)).end,
            TRunEnd::NoNoise);
  // An image without noise counts as measured although it has no lags, so an empty list alone does
  // not mean that a run failed.
  EXPECT_TRUE(profile.measured);
  EXPECT_TRUE(profile.noNoise);
  EXPECT_EQ(profile.message, "This image has no noise.");
  EXPECT_TRUE(profile.lags.empty());
}

}  // namespace
}  // namespace mottlex

// Repeat scans through files: every figure of the split against the
// definitions in exact rationals, pixel by pixel; the first scan measured
// exactly as on its own; constructed targets whose parts are known; the
// refusals, each with its message and the earlier result file kept.
#include "run/RepeatAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>

#include "Exceptions.h"
#include "output/RepeatTable.h"
#include "PictureFiles.h"
#include "PngWriter.h"
#include "RecordingReporter.h"
#include "RepeatReference.h"
#include "RunMessages.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::ReadWholeFile;
using testing::TPicture;
using testing::TPictureFormat;
using testing::TRecordingReporter;
using testing::TScratchDirectory;

// Put into resultSD.csv ahead of a run, so that reading the file afterwards tells whether the run
// replaced it.
const std::string kEarlierResult = "earlier result\r\n";

struct TRepeatRun {
  TRunResult result;
  // The split into temporal noise and fixed pattern, over all scans.
  TRepeatProfile split;
  // The ordinary profile of the first scan, which the same run fills in.
  TNoiseProfile first;
  // What the run told its reporter, in order and as text, such as "caption Working" or "size 20
  // 20".
  std::vector<std::string> calls;
};

// In the scratch folder that is the working directory: "resultSD.csv" lands
// there.
TRepeatRun RunRepeat(const std::vector<std::string>& paths, TRunOptions options = {}) {
  TRepeatRun run;
  TRecordingReporter reporter;
  // `options` is this function's own copy, so the caller's stays untouched, and a profile set
  // there is replaced. The pointer is used during the call below and is gone with the copy on
  // return.
  options.profile = &run.first;
  run.result = RunRepeatAnalysis(paths, reporter, run.split, options);
  run.calls = reporter.calls;
  return run;
}

// ---- Pictures -----------------------------------------------------------------

// A picture with a fixed pattern (noise blurred over `blur` pixels each way)
// around `level`, plus independent white noise of +-`white` levels per scan
// (a seed of its own) and a lamp drift of `drift` levels.
TPicture Scan(std::int32_t width, std::int32_t height, const TPicture& pattern, int white, int drift,
              std::uint32_t seed, std::uint32_t maxValue) {
  // The same seed gives the same noise again; scans of one pattern need different seeds for their
  // noise to be independent.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-white, white);
  TPicture scan{width, height, {}};
  for (const std::uint16_t base : pattern.samples) {
    // Worked out in int, so noise or drift below the base cannot wrap. The drift is the same for
    // all pixels: it moves the mean and leaves the SD alone, as long as nothing is clamped.
    const int value = base + noise(random) + drift;
    scan.samples.push_back(static_cast<std::uint16_t>(std::clamp<int>(value, 0, static_cast<int>(maxValue))));
  }
  return scan;
}

// Noise of +-`spread` around `level`, averaged over boxes of 2 * radius + 1
// pixels a side: a fixed pattern whose ratios rise over a few lags.
TPicture BlurredPattern(std::int32_t width, std::int32_t height, int level, int spread, int radius,
                        std::uint32_t seed) {
  // The raw field is larger by `radius` on each side, so that the boxes at the edges are full ones
  // too and the pattern has the same variance there as in the middle.
  const std::int32_t w = width + 2 * radius, h = height + 2 * radius;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-spread, spread);
  std::vector<int> raw(std::size_t(w) * h);
  for (int& value : raw) value = noise(random);
  TPicture pattern{width, height, {}};
  const int side = 2 * radius + 1;
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      int sum = 0;
      for (int dr = 0; dr < side; ++dr) {
        // The box starts at (r, c) of the raw field, not around it; the last one ends at row
        // height - 1 + 2 * radius, which is h - 1.
        for (int dc = 0; dc < side; ++dc) sum += raw[std::size_t(r + dr) * w + c + dc];
      }
      // The average is held at 0 from below, since a negative one would wrap in 16 bits. There is
      // no upper limit here, so level + spread must fit into 16 bits.
      pattern.samples.push_back(static_cast<std::uint16_t>(std::max(0, level + sum / (side * side))));
    }
  }
  return pattern;
}

// Scans of one common pattern that differ in noise and mean. For maxValue 255 the level is 127,
// the pattern noise +-75 before blurring, the white noise +-8 and the drift -1, 1, 3, 5 for four
// scans. The samples so lie between 43 and 215, and the clamping in Scan changes none of them.
std::vector<TPicture> Scans(int count, std::int32_t width, std::int32_t height, std::uint32_t maxValue,
                            std::uint32_t seed) {
  const int level = static_cast<int>(maxValue / 2);
  const int spread = static_cast<int>(maxValue / 10);
  const TPicture pattern = BlurredPattern(width, height, level, 3 * spread, 1, seed);
  std::vector<TPicture> scans;
  for (int k = 0; k < count; ++k) {
    // The drift differs from scan to scan, which gives the spread of the means something to
    // measure. Seeds 31 apart keep the noise of neighbouring test seeds from overlapping for up to
    // 31 scans.
    scans.push_back(Scan(width, height, pattern, spread / 3, k * 2 - 1, seed * 31 + k, maxValue));
  }
  return scans;
}

// The formats are dealt out in turn: one serves all scans, two go to four scans as first, second,
// first, second. The list must not be empty, as its size is the divisor. The names end in ".img"
// whatever the format, so they tell the reader nothing about it.
std::vector<std::string> Write(const TScratchDirectory& folder, const std::vector<TPicture>& scans,
                               const std::vector<TPictureFormat>& formats, int bits) {
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < scans.size(); ++k) {
    paths.push_back(testing::WritePicture(folder.Path(), "scan" + std::to_string(k + 1) + ".img", scans[k],
                                          formats[k % formats.size()], bits));
  }
  return paths;
}

// ---- Expectations ---------------------------------------------------------------

TExactRational RatioSquare(const TExactRational& lag, const TExactRational& overall) {
  // A negative variance at a lag counts as 0. `overall` must be above zero; ExpectRatio sees to
  // that. The square of the ratio is kept, because its root would seldom be rational.
  TExactRational square = std::max(lag, TExactRational(0)) / overall;
  // Equality of rationals compares numerator and denominator, so both sides have to be in lowest
  // terms.
  square.canonicalize();
  return square;
}

// Compares variances, not SDs: the squares are rational and can be equal exactly, where roots
// would need a tolerance. Both fractions are printed on a mismatch.
void ExpectFigure(const TSplitFigure& figure, const TExactRational& square, const char* what) {
  EXPECT_TRUE(figure.available) << what;
  EXPECT_EQ(figure.square, square) << what << ": " << figure.square.get_str() << " against " << square.get_str();
}

// Without a positive overall variance there is no ratio, and the figure has to say so instead of
// holding some number. This covers a scan paired with itself, whose temporal variance is 0, and a
// fixed-pattern variance below zero.
void ExpectRatio(const TSplitFigure& figure, const TExactRational& lag, const TExactRational& overall,
                 const char* what) {
  if (sgn(overall) <= 0) {
    EXPECT_FALSE(figure.available) << what;
    return;
  }
  ExpectFigure(figure, RatioSquare(lag, overall), what);
}

// Every figure of `split` equals the reference's exactly.
void ExpectSplitOf(const TRepeatProfile& split, const testing::TReferenceSplit& reference, int lags) {
  // In a helper, ASSERT leaves the helper and not the test, so the caller goes on to its own
  // checks afterwards.
  ASSERT_TRUE(split.measured) << split.message;
  ExpectFigure(split.temporal, reference.temporal, "sigma t");
  // Signed: a fixed-pattern variance below zero must be kept as it is in `square`, though it is
  // shown as 0.
  ExpectFigure(split.fixed, reference.fixed, "sigma f");
  // The total adds the parts as they are shown, so a negative fixed part counts as 0 and cannot
  // pull the total below the temporal noise.
  ExpectFigure(split.total, reference.temporal + std::max(reference.fixed, TExactRational(0)), "total");
  ASSERT_EQ(split.lags.size(), static_cast<std::size_t>(lags));
  for (const TRepeatLag& lag : split.lags) {
    SCOPED_TRACE("lag " + std::to_string(lag.lag));
    // The reference is indexed by the lag itself, while the lag lists of a single scan's profile
    // start with lag 1 at index 0.
    const int j = lag.lag;
    ExpectFigure(lag.vertical.temporal, reference.temporalVertical[j], "SDt vertical");
    ExpectFigure(lag.vertical.fixed, reference.fixedVertical[j], "SDf vertical");
    ExpectFigure(lag.horizontal.temporal, reference.temporalHorizontal[j], "SDt horizontal");
    ExpectFigure(lag.horizontal.fixed, reference.fixedHorizontal[j], "SDf horizontal");
    ExpectRatio(lag.vertical.temporalRatio, reference.temporalVertical[j], reference.temporal, "Rt vertical");
    ExpectRatio(lag.vertical.fixedRatio, reference.fixedVertical[j], reference.fixed, "Rf vertical");
    ExpectRatio(lag.horizontal.temporalRatio, reference.temporalHorizontal[j], reference.temporal, "Rt horizontal");
    ExpectRatio(lag.horizontal.fixedRatio, reference.fixedHorizontal[j], reference.fixed, "Rf horizontal");
  }
}

// Checks what the split reports about the scans themselves. The reference pictures must be of one
// size and at least one in number.
void ExpectScanFacts(const TRepeatProfile& split, const std::vector<TPicture>& scans) {
  ASSERT_EQ(split.means.size(), scans.size());
  std::vector<TExactRational> means;
  for (const TPicture& scan : scans) means.push_back(testing::ReferenceMean(scan));
  for (std::size_t k = 0; k < scans.size(); ++k) EXPECT_EQ(split.means[k], means[k]) << "scan " << k + 1;
  // The two iterators point into `means`, which therefore must not change before they are read.
  const auto [lowest, highest] = std::minmax_element(means.begin(), means.end());
  EXPECT_EQ(split.meanSpread, *highest - *lowest);
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < scans.front().samples.size(); ++i) {
    for (const TPicture& a : scans) {
      // Goes through all pairs of scans, including a scan with itself, which adds 0. The samples
      // are promoted to int before the subtraction, so the order of a pair does not matter. The
      // result is the largest gap between the highest and lowest scan at one pixel.
      for (const TPicture& b : scans) largest = std::max<std::uint32_t>(largest, std::abs(a.samples[i] - b.samples[i]));
    }
  }
  EXPECT_EQ(split.largestPixelDifference, largest);
}

// ---- Every figure from the definitions ------------------------------------------

struct TExactCase {
  const char* name;
  int scans;
  std::int32_t width;
  std::int32_t height;
  int bits;
  std::vector<TPictureFormat> formats;  // by scan, repeated
};

TEST(RepeatAnalysis, EveryFigureIsTheDefinitionsExactly) {
  using F = TPictureFormat;
  // Width and height differ in each case, so a mix-up of rows and columns or of the two directions
  // would show. Several bitmap widths also leave rows that need padding: 23 bytes are stored as
  // 24, and 15 pixels of 3 bytes, 45, as 48.
  const TExactCase cases[] = {
      {"8-bit bitmaps (the store)", 2, 23, 19, 8, {F::Bitmap}},
      {"8-bit, three formats: the stored bitmap read top line first", 3, 16, 14, 8, {F::Bitmap, F::Png, F::Pgm}},
      {"24-bit gray bitmaps, streamed bottom line first", 2, 15, 17, 8, {F::GrayBitmap24}},
      {"16-bit TIFF", 2, 17, 21, 16, {F::Tiff}},
      {"16-bit PGM and PNG, four scans", 4, 14, 13, 16, {F::Pgm, F::Png}},
  };
  // The largest lag that fits all cases: the shortest side is 13, in the 14 x 13 case, and a lag
  // has to be smaller than the side.
  constexpr int kLags = 12;
  std::uint32_t seed = 3;
  for (const TExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TScratchDirectory folder;
    // The seed moves on with each case, so that no two cases share their noise.
    const std::vector<TPicture> scans = Scans(c.scans, c.width, c.height, c.bits == 16 ? 65535 : 255, ++seed);
    TRunOptions options;
    options.profileLags = kLags;
    const TRepeatRun run = RunRepeat(Write(folder, scans, c.formats, c.bits), options);
    EXPECT_EQ(run.result.end, TRunEnd::Measured);
    ExpectSplitOf(run.split, testing::ReferenceSplit(scans, kLags), kLags);
    ExpectScanFacts(run.split, scans);
    EXPECT_EQ(run.split.Scans(), c.scans);
    EXPECT_EQ(run.split.width, c.width);
    EXPECT_EQ(run.split.height, c.height);
  }
}

// The N-scan formulas at N = 2 are the pair formulas: equal as numbers, so
// equal in every printed digit.
TEST(RepeatAnalysis, TwoScansGiveThePairFormulasDigitForDigit) {
  const TScratchDirectory folder;
  const std::vector<TPicture> scans = Scans(2, 31, 27, 255, 11);
  TRunOptions options;
  options.profileLags = 20;
  const TRepeatRun run = RunRepeat(Write(folder, scans, {TPictureFormat::Pgm}, 8), options);
  // A reference of its own for two scans, apart from the general one for N scans used in the other
  // tests.
  const testing::TReferenceSplit pair = testing::ReferencePairSplit(scans[0], scans[1], 20);
  ExpectSplitOf(run.split, pair, 20);
  // RootDecimal takes the root of the exact rational, so the printed digits are compared with ones
  // that never passed through the code under test.
  EXPECT_EQ(SplitFigureText(run.split.temporal), RootDecimal(pair.temporal, 5));
  EXPECT_EQ(SplitFigureText(run.split.fixed), RootDecimal(pair.fixed, 5));
  for (const TRepeatLag& lag : run.split.lags) {
    EXPECT_EQ(SplitFigureText(lag.vertical.temporal), RootDecimal(pair.temporalVertical[lag.lag], 5));
    EXPECT_EQ(SplitFigureText(lag.horizontal.fixed), RootDecimal(pair.fixedHorizontal[lag.lag], 5));
  }
}

TEST(RepeatAnalysis, SwappedScansGiveTheSameSplit) {
  const TScratchDirectory folder;
  const std::vector<TPicture> scans = Scans(2, 20, 18, 65535, 5);
  // Two formats, so the swap also changes which reader delivers the first scan.
  const std::vector<std::string> paths = Write(folder, scans, {TPictureFormat::Tiff, TPictureFormat::Png}, 16);
  const TRepeatRun forward = RunRepeat(paths);
  const TRepeatRun backward = RunRepeat({paths[1], paths[0]});
  ASSERT_TRUE(forward.split.measured && backward.split.measured);
  // Difference and covariance do not depend on the order of a pair, so the whole table must match
  // character by character.
  EXPECT_EQ(RepeatTableText(forward.split, ','), RepeatTableText(backward.split, ','));
  const auto summary = RepeatSummary(forward.split), swapped = RepeatSummary(backward.split);
  ASSERT_EQ(summary.size(), swapped.size());
  for (std::size_t i = 0; i < summary.size(); ++i) {
    // rfind with position 0 looks just at the start of the label, which makes it a test for a
    // prefix.
    if (summary[i].first.rfind("Mean - Scan", 0) == 0) continue;  // the means trade places
    EXPECT_EQ(summary[i], swapped[i]);
  }
  EXPECT_EQ(forward.split.means[0], backward.split.means[1]);
  EXPECT_EQ(forward.split.temporal.square, backward.split.temporal.square);
  EXPECT_EQ(forward.split.fixed.square, backward.split.fixed.square);
}

// Paired with itself (or with the same picture in another format), a scan
// has no temporal noise, and its fixed pattern is the scan: sigma f is its
// SD exactly, Rf,j its ratios.
TEST(RepeatAnalysis, AScanPairedWithItselfIsAllFixedPattern) {
  const TScratchDirectory folder;
  // A single scan still carries its own white noise; here that is part of the picture and so
  // counts as fixed pattern.
  const TPicture picture = Scans(1, 40, 33, 255, 9).front();
  const std::string bitmap = testing::WritePicture(folder.Path(), "a.bmp", picture, TPictureFormat::Bitmap);
  const std::string png = testing::WritePicture(folder.Path(), "a.png", picture, TPictureFormat::Png);
  const std::vector<TPicture> same{picture, picture};
  // The same file twice, then the same picture through two readers in both orders, since the first
  // scan is also measured on its own.
  const std::vector<std::string> pairs[] = {{bitmap, bitmap}, {bitmap, png}, {png, bitmap}};
  for (const std::vector<std::string>& paths : pairs) {
    const TRepeatRun run = RunRepeat(paths);
    ASSERT_TRUE(run.split.measured);
    // Exactly zero, not merely small: the differences vanish pixel by pixel, and the sums are
    // exact.
    EXPECT_EQ(sgn(run.split.temporal.square), 0);
    EXPECT_EQ(SplitFigureText(run.split.temporal), "0.00000");
    ExpectSplitOf(run.split, testing::ReferenceSplit(same, 32), 32);  // the shorter side less one
    const std::vector<std::string> resultLines = testing::ResultLines();
    // The result file of the run holds the SD of the first scan in its first line. It must carry
    // the same digits as sigma f, which was reached by way of the covariance.
    EXPECT_EQ(SplitFigureText(run.split.fixed), testing::ResultFields(resultLines.at(0)).at(1));
    for (const TRepeatLag& lag : run.split.lags) {
      // Zero over zero: with no temporal noise at all its ratios do not exist, and the table shows
      // "NA".
      EXPECT_FALSE(lag.vertical.temporalRatio.available);
      EXPECT_EQ(SplitFigureText(lag.horizontal.temporalRatio), "NA");
      // Here two different calculations in double meet, hence the small tolerance. The first
      // scan's list starts at lag 1, so lag j is found at index j - 1.
      EXPECT_NEAR(lag.vertical.fixedRatio.Value(), run.first.lags[lag.lag - 1].vertical.ratio, 1e-12);
      EXPECT_NEAR(lag.horizontal.fixedRatio.Value(), run.first.lags[lag.lag - 1].horizontal.ratio, 1e-12);
    }
    EXPECT_EQ(run.split.largestPixelDifference, 0u);
    // The grain size is read from the ratios; where those are missing, it is missing too.
    EXPECT_FALSE(run.split.temporalGrainVertical.has_value());
    EXPECT_EQ(run.split.notes, std::vector<std::string>{RepeatNote(TRepeatNote::NoTemporalNoise)});
  }
}

// Two scans whose noise runs against each other: their covariance, the
// fixed-pattern variance, is below zero; it is shown as 0 and said so.
TEST(RepeatAnalysis, AFixedPatternVarianceBelowZeroIsShownAsZero) {
  const TScratchDirectory folder;
  // Samples from 0 to 40. One scan gets 100 + n and the other 140 - n, so each pair of pixels adds
  // up to 240, and the covariance is exactly minus the variance of the noise.
  const TPicture noise = testing::NoisePicture(30, 25, 40, 17);
  TPicture up{30, 25, {}}, down{30, 25, {}};
  for (const std::uint16_t n : noise.samples) {
    up.samples.push_back(static_cast<std::uint16_t>(100 + n));
    down.samples.push_back(static_cast<std::uint16_t>(140 - n));
  }
  const TRepeatRun run = RunRepeat(Write(folder, {up, down}, {TPictureFormat::Pgm}, 8));
  ASSERT_TRUE(run.split.measured);
  // The sign survives inside the figure, while the text and Value() below give 0.
  EXPECT_TRUE(run.split.fixed.BelowZero());
  EXPECT_EQ(SplitFigureText(run.split.fixed), "0.00000");
  EXPECT_EQ(run.split.fixed.Value(), 0.0);
  // The total of the parts as shown: the temporal SD, never below it.
  EXPECT_EQ(SplitFigureText(run.split.total), SplitFigureText(run.split.temporal));
  // Had the negative part been added, the total would come out smaller than the temporal noise
  // alone.
  EXPECT_EQ(run.split.total.square, run.split.temporal.square);
  ASSERT_FALSE(run.split.lags.empty());
  EXPECT_TRUE(run.split.lags[0].vertical.fixed.BelowZero());
  EXPECT_EQ(SplitFigureText(run.split.lags[0].vertical.fixed), "0.00000");
  // The overall fixed variance is negative as well, so there is nothing to divide by: the ratio is
  // "NA", not 0.
  EXPECT_EQ(SplitFigureText(run.split.lags[0].vertical.fixedRatio), "NA");
  ASSERT_EQ(run.split.notes.size(), 2u);
  EXPECT_EQ(run.split.notes[0], RepeatNote(TRepeatNote::FixedPatternBelowZero));
  // The note has to contain the words for "shown as 0", so that a reader of the table knows the
  // zero is not a measured one.
  EXPECT_NE(run.split.notes[1].find("0 と表示します"), std::string::npos) << run.split.notes[1];
}

// ---- The first scan measured as on its own --------------------------------------

TEST(RepeatAnalysis, TheFirstScanIsMeasuredExactlyAsOnItsOwn) {
  struct TCase {
    const char* name;
    TPictureFormat first;
    TPictureFormat second;
    int bits;
    // Left empty, the whole picture is measured; otherwise x, y, width and height, counted from
    // the top left corner.
    std::optional<TImageRegion> region;
  };
  using F = TPictureFormat;
  // In the three regions the lines left out above and below differ in number, 5 and 20, 2 and 12,
  // 2 and 3 of 45. Counting y from the wrong edge would thus pick other lines and change the
  // figures.
  const TCase cases[] = {
      {"stored bitmap beside a PNG", F::Bitmap, F::Png, 8, std::nullopt},
      {"stored bitmap, region", F::Bitmap, F::Bitmap, 8, TImageRegion{3, 5, 30, 20}},
      {"stored bitmap read top line first beside a PNG, region", F::Bitmap, F::Png, 8, TImageRegion{7, 2, 25, 31}},
      {"16-bit TIFF", F::Tiff, F::Pgm, 16, std::nullopt},
      {"24-bit bitmap, region", F::GrayBitmap24, F::GrayBitmap24, 8, TImageRegion{0, 2, 12, 40}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TScratchDirectory folder;
    const std::vector<TPicture> scans = Scans(2, 41, 45, c.bits == 16 ? 65535 : 255, 21);
    const std::vector<std::string> paths = Write(folder, scans, {c.first, c.second}, c.bits);
    TRunOptions options;
    options.region = c.region;

    TRecordingReporter single;
    TNoiseProfile alone;
    // The same settings as for the repeat run but with its own profile, so that the two runs fill
    // separate objects.
    TRunOptions singleOptions = options;
    singleOptions.profile = &alone;
    RunAnalysis(paths[0], single, singleOptions);
    // Must be read before the next line replaces the file; both runs write to the same name.
    const std::string singleResult = ReadWholeFile("resultSD.csv");
    // Without this, the single run's file would still be there, and the comparison below would
    // hold even if the repeat run wrote nothing.
    testing::WriteAllText("resultSD.csv", kEarlierResult);

    const TRepeatRun run = RunRepeat(paths, options);
    // The reporter must see the same calls as for one scan: a second scan that causes no trouble
    // adds none.
    EXPECT_EQ(run.calls, single.calls);
    EXPECT_EQ(ReadWholeFile("resultSD.csv"), singleResult);
    // Plain equality of doubles on purpose: the first scan has to take the same arithmetic steps,
    // not just arrive nearby.
    EXPECT_EQ(run.first.overallDeviation, alone.overallDeviation);
    ASSERT_EQ(run.first.lags.size(), alone.lags.size());
    for (std::size_t i = 0; i < alone.lags.size(); ++i) {
      EXPECT_EQ(run.first.lags[i].vertical.ratio, alone.lags[i].vertical.ratio);
      EXPECT_EQ(run.first.lags[i].horizontal.deviation, alone.lags[i].horizontal.deviation);
    }
    EXPECT_EQ(run.first.message, alone.message);
    EXPECT_TRUE(run.split.measured);
    if (c.region) {
      std::vector<TPicture> crops;
      for (const TPicture& scan : scans) {
        // The reference knows nothing of regions, so it gets pictures already cut to size.
        crops.push_back(testing::Cropped(scan, c.region->x, c.region->y, c.region->width, c.region->height));
      }
      // With no lag count set, the lags run up to the shorter side less one: 30 x 20 gives 19, 25
      // x 31 gives 24, 12 x 40 gives 11.
      const int lags = std::min(c.region->width, c.region->height) - 1;
      ExpectSplitOf(run.split, testing::ReferenceSplit(crops, lags), lags);
    }
  }
}

// ---- Targets whose parts are known ------------------------------------------------

// A blurred fixed pattern plus independent white noise in each of three
// scans: sigma t is the white noise's SD and Rt,j about 1 at every lag;
// sigma f is the pattern's SD and Rf,j follows the pattern's own ratios, each
// within a few standard errors of sampling.
TEST(RepeatAnalysis, ConstructedPartsAreRecovered) {
  constexpr std::int32_t kSide = 256;
  constexpr int kWhite = 9;  // uniform on -9..9: variance (19^2 - 1) / 12 = 30
  const TScratchDirectory folder;
  // The raw noise, uniform on -170..170, has variance (341^2 - 1) / 12 = 9690. Averaging 25 values
  // in a 5 x 5 box leaves about 388, whose root is 19.7.
  const TPicture pattern = BlurredPattern(kSide, kSide, 128, 170, 2, 77);  // SD about 20
  std::vector<TPicture> scans;
  // One pattern, three seeds and no drift: what the scans share is the pattern, and what differs
  // is the white noise.
  for (std::uint32_t k = 0; k < 3; ++k) scans.push_back(Scan(kSide, kSide, pattern, kWhite, 0, 500 + k, 255));
  const TRepeatRun run = RunRepeat(Write(folder, scans, {TPictureFormat::Pgm}, 8));
  ASSERT_TRUE(run.split.measured);

  TRecordingReporter reporter;
  TNoiseProfile ofPattern;
  TRunOptions patternOptions;
  patternOptions.profile = &ofPattern;
  patternOptions.resultFile = "";
  // The pattern is measured alone by the ordinary analysis, and its SD, ratios and grain serve as
  // the expected fixed part. The pattern has to be measured because a random picture only roughly
  // has the variance it was built for.
  RunAnalysis(testing::WritePicture(folder.Path(), "pattern.pgm", pattern, TPictureFormat::Pgm), reporter,
              patternOptions);

  // Standard errors over n = 65536 pixels: the variance of white noise
  // estimated from 2 n residual degrees of freedom (relative error
  // sqrt(2 / 2n)), the covariance of pattern and noise (sqrt(var P var W / n)).
  const double n = double{kSide} * kSide;
  const double whiteVariance = 30.0;
  const double patternVariance = ofPattern.overallDeviation * ofPattern.overallDeviation;
  // Three scans give 3n values less n pixel means, hence 2n degrees of freedom. With n = 65536 the
  // relative error is 1/256, so 30 is expected to within about 0.12, or 0.47 at four standard
  // errors.
  const double temporalError = whiteVariance * std::sqrt(1 / n);
  // The first term is the larger: sqrt(388 * 30 / 65536) is about 0.42. The second adds 0.12 for
  // the white noise left in the covariance, so the pattern's variance of about 388 is allowed to
  // be off by roughly 2.2.
  const double fixedError = std::sqrt(patternVariance * whiteVariance / n) + whiteVariance / std::sqrt(n);
  // Value() is the SD; the checks square it again, because the errors above are those of
  // variances.
  const double temporal = run.split.temporal.Value(), fixed = run.split.fixed.Value();
  EXPECT_NEAR(temporal * temporal, whiteVariance, 4 * temporalError);
  EXPECT_NEAR(fixed * fixed, patternVariance, 4 * fixedError);
  // Needed before the loop, which looks up the pattern's lags with the lag numbers of the split.
  ASSERT_EQ(run.split.lags.size(), ofPattern.lags.size());
  for (const TRepeatLag& lag : run.split.lags) {
    SCOPED_TRACE("lag " + std::to_string(lag.lag));
    EXPECT_NEAR(lag.vertical.temporalRatio.Value(), 1.0, 0.02);
    EXPECT_NEAR(lag.horizontal.temporalRatio.Value(), 1.0, 0.02);
    EXPECT_NEAR(lag.vertical.fixedRatio.Value(), ofPattern.lags[lag.lag - 1].vertical.ratio, 0.03);
    EXPECT_NEAR(lag.horizontal.fixedRatio.Value(), ofPattern.lags[lag.lag - 1].horizontal.ratio, 0.03);
  }
  // White temporal noise reaches its plateau at once; the pattern, blurred
  // over 5 pixels, takes about that long.
  ASSERT_TRUE(run.split.temporalGrainVertical && run.split.fixedGrainHorizontal);
  EXPECT_LT(run.split.temporalGrainVertical->pixels, 1.0);
  EXPECT_NEAR(run.split.fixedGrainHorizontal->pixels, ofPattern.grainHorizontal->pixels, 0.3);
}

// ---- Refusals -----------------------------------------------------------------------

struct TRefusalCase {
  const char* name;
  // A function and not a list, because the files can be written only once the case has its scratch
  // folder, and that is made anew in the loop.
  std::function<std::vector<std::string>(const TScratchDirectory&)> paths;
  std::vector<std::string> middle;  // the calls between the start and the caption back to Execute
  // Which rule about the scans was broken; empty where the run failed for a reason that a single
  // scan could have as well, such as a region outside the picture.
  std::optional<TRepeatOutcome> outcome;
  std::optional<TImageRegion> region = std::nullopt;
};

// Writes a noise picture over the full range of its bit depth and returns the path, so that a case
// can list its scans in one line.
std::string Picture(const TScratchDirectory& folder, const std::string& name, std::int32_t width, std::int32_t height,
                    TPictureFormat format, int bits = 8, std::uint32_t seed = 1) {
  const TPicture picture = testing::NoisePicture(width, height, bits == 16 ? 65535 : 255, seed);
  return testing::WritePicture(folder.Path(), name, picture, format, bits);
}

TEST(RepeatAnalysis, RefusalsEndWithTheirMessageAndKeepTheEarlierResult) {
  using F = TPictureFormat;
  // The scans are built so that just one thing is wrong, and the message has to name the right
  // scan, counted from 1. The 65 paths lead to no file, yet the message is about their number: the
  // count is checked before anything is opened.
  const TRefusalCase cases[] = {
      {"one scan", [](auto& f) { return std::vector<std::string>{Picture(f, "a.png", 20, 20, F::Png)}; },
       {"log Error：繰り返しスキャンには、同じターゲットのスキャンが 2 枚以上必要です。"}, TRepeatOutcome::TooFewScans},
      {"no scan", [](auto&) { return std::vector<std::string>{}; },
       {"log Error：繰り返しスキャンには、同じターゲットのスキャンが 2 枚以上必要です。"}, TRepeatOutcome::TooFewScans},
      {"65 scans", [](auto&) { return std::vector<std::string>(65, "never-read.png"); },
       {"log Error：繰り返しスキャンは 64 枚までです。"}, TRepeatOutcome::TooManyScans},
      {"first scan missing",
       [](auto& f) { return std::vector<std::string>{f.Path() + "/gone.png", Picture(f, "b.png", 20, 20, F::Png)}; },
       {"log ", "log I can not open an input file.", "log Error：スキャン 1 (gone.png) を測定できません。"},
       TRepeatOutcome::ScanNotMeasured},
      {"second scan not an image",
       [](auto& f) {
         // The first scan is sound, so the run must get past it and put the blame on scan 2. The
         // loader's own message comes first, then the one that names the scan.
         return std::vector<std::string>{Picture(f, "a.png", 20, 20, F::Png),
                                         f.WriteFile("b.bmp", {'t', 'e', 'x', 't'})};
       },
       {"log Error：bmp file ではありません。", "log Error：スキャン 2 (b.bmp) を測定できません。"},
       TRepeatOutcome::ScanNotMeasured},
      {"third scan of another size",
       [](auto& f) {
         // The first two agree, so the comparison must reach the third scan; it is one pixel
         // wider.
         return std::vector<std::string>{Picture(f, "a.pgm", 20, 20, F::Pgm), Picture(f, "b.pgm", 20, 20, F::Pgm),
                                         Picture(f, "c.pgm", 21, 20, F::Pgm)};
       },
       {"log Error：スキャン 3 (c.pgm) のサイズ 21 x 20 がスキャン 1 の 20 x 20 と異なります。"
        "同じターゲットを同じ設定で読み取ったスキャンを指定してください。"},
       TRepeatOutcome::DifferentSize},
      {"second scan of another depth",
       [](auto& f) {
         // The same pixels across and down; the sample depth alone differs.
         return std::vector<std::string>{Picture(f, "a.png", 20, 20, F::Png), Picture(f, "b.png", 20, 20, F::Png, 16)};
       },
       {"log Error：スキャン 2 (b.png) のサンプル (16 bit, 0～65535) がスキャン 1 (8 bit, 0～255) と異なります。"
        "同じビット深度のスキャンを指定してください。"},
       TRepeatOutcome::DifferentDepth},
      {"a streamed bitmap beside a PNG",
       [](auto& f) {
         // A 24-bit bitmap is streamed and delivers its bottom line first, a PNG its top line.
         // Taken row by row, the scans would be compared upside down. The 8-bit bitmaps of the
         // other tests are stored and can be read in either order.
         return std::vector<std::string>{Picture(f, "a.png", 20, 20, F::Png),
                                         Picture(f, "b.bmp", 20, 20, F::GrayBitmap24)};
       },
       {"log Error：スキャン 2 (b.bmp) は行の順序がほかのスキャンと逆です (BMP は下の行から記録されます)。"
        "同じ形式で保存したスキャンを指定してください。"},
       TRepeatOutcome::DifferentRowOrder},
      {"second scan cut short",
       [](auto& f) {
         const std::string b = Picture(f, "b.pgm", 20, 20, F::Pgm);
         std::vector<std::uint8_t> bytes = testing::ReadAllBytes(b);
         // The header still promises 400 samples, so the loss is noticed from the file's length,
         // before any size is reported.
         bytes.resize(bytes.size() - 50);
         testing::WriteAllBytes(b, bytes);
         return std::vector<std::string>{Picture(f, "a.bmp", 20, 20, F::Bitmap), b};
       },
       {"log ", "log I can not read the whole input file.", "log Error：スキャン 2 (b.pgm) を測定できません。"},
       TRepeatOutcome::ScanNotMeasured},
      // Found while the rows are read: the first scan's size is shown by then.
      {"second scan damaged in its rows",
       [](auto& f) {
         const std::string b = Picture(f, "b.png", 20, 20, F::Png);
         std::vector<std::uint8_t> bytes = testing::ReadAllBytes(b);
         // A PNG chunk ends with a checksum of four bytes, so two bytes before IEND begins is
         // inside the one of the chunk ahead. Flipping a bit with XOR makes it wrong whatever it
         // was.
         bytes[FindPngChunk(bytes, "IEND") - 2] ^= 0x01;  // the image data's checksum
         testing::WriteAllBytes(b, bytes);
         return std::vector<std::string>{Picture(f, "a.bmp", 20, 20, F::Bitmap), b};
       },
       {"size 20 20", "log Error：画像データが壊れています。", "log Error：スキャン 2 (b.png) を測定できません。"},
       TRepeatOutcome::ScanNotMeasured},
      {"a region outside the scans",
       [](auto& f) {
         // Both scans are sound; the region is at fault, since 5 + 16 = 21 goes one pixel beyond
         // the width of 20, while 5 + 11 = 16 fits the height.
         return std::vector<std::string>{Picture(f, "a.png", 20, 20, F::Png), Picture(f, "b.png", 20, 20, F::Png)};
       },
       {"log Region: 5,5,16,11", "size 20 20", "log Error：指定した領域が画像からはみ出しています。"}, std::nullopt,
       TImageRegion{5, 5, 16, 11}},
  };
  for (const TRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TScratchDirectory folder;
    // Written anew for each case, because the loop makes a new folder each time.
    testing::WriteAllText("resultSD.csv", kEarlierResult);
    TRunOptions options;
    options.region = c.region;
    const TRepeatRun run = RunRepeat(c.paths(folder), options);
    // The frame common to all refusals: two calls at the start, the case's own, and the caption
    // back to Execute, so the window does not stay on Working after a failure.
    std::vector<std::string> calls{"log I am working...", "caption Working"};
    calls.insert(calls.end(), c.middle.begin(), c.middle.end());
    calls.push_back("caption Execute");
    EXPECT_EQ(run.calls, calls);
    EXPECT_EQ(run.result.end, TRunEnd::Failed);
    EXPECT_EQ(run.result.repeat, c.outcome);
    EXPECT_FALSE(run.split.measured);
    // The last call but one is the final message of the case, and the profile must hold the same
    // text without the "log " in front.
    EXPECT_EQ("log " + run.split.message, calls[calls.size() - 2]);
    // A refused run must not touch the result of the run before it, even where it fails after the
    // rows have begun to be read.
    EXPECT_EQ(ReadWholeFile("resultSD.csv"), kEarlierResult);
  }
}

TEST(RepeatAnalysis, ScansTooSmallToMeasureEndAsTheFirstWouldAlone) {
  const TScratchDirectory folder;
  // The two scans differ in their seeds and agree in size, so nothing but the width of 10 stands
  // in the way.
  const std::vector<std::string> paths{Picture(folder, "a.pgm", 10, 30, TPictureFormat::Pgm),
                                       Picture(folder, "b.pgm", 10, 30, TPictureFormat::Pgm, 8, 2)};
  // Called directly and not through RunRepeat: the exception would leave that helper before it
  // could return the profile and the calls.
  TRepeatProfile split;
  TRecordingReporter reporter;
  EXPECT_THROW(RunRepeatAnalysis(paths, reporter, split), EInvalidOp);
  EXPECT_FALSE(split.measured);
  // The profile is filled in before the exception leaves, so a caller that catches it still finds
  // the reason and the number of scans.
  EXPECT_EQ(split.message, RunText::kTooSmall);
  EXPECT_EQ(split.Scans(), 2);
  // The caption is set back even though the run ends by an exception.
  EXPECT_EQ(reporter.calls.back(), "caption Execute");
}

}  // namespace
}  // namespace mottlex

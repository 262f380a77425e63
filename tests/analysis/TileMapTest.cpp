// The tile map: every tile against the same rectangle cut out as an image of
// its own and measured through the plain run, whole tiles from the top-left
// corner in every row order, tile sizes in pixels and millimetres, the
// summary, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <variant>

#include "ExactStatistics.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "stats/TileMap.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using ::testing::ElementsAreArray;
using testing::TRecordingReporter;
using testing::TScratchDirectory;

// 600 / 0.0254 is 23622.05, rounded to a whole number as PNG stores it. 1.27 mm at this value is
// 29.99994 pixels, so the tests below count on rounding to 30 and not on cutting off to 29.
constexpr std::uint32_t kPixelsPerMetre600 = 23622;  // 600 dpi

// A picture as displayed, top row first.
struct TPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint16_t> samples;
  // The leading std::size_t makes the product 64-bit on common platforms before it can overflow
  // 32-bit arithmetic. Row and column must lie inside the picture; nothing checks them.
  std::uint16_t At(std::int32_t r, std::int32_t c) const { return samples[std::size_t{1} * r * width + c]; }
  // Copies the rectangle row by row, so the result is a picture in its own right with its own
  // width as row length. The arguments go x before y, whereas At takes the row first. The
  // rectangle must lie wholly inside the picture.
  TPicture Cut(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    TPicture cut{w, h, {}};
    for (std::int32_t r = 0; r < h; ++r) {
      for (std::int32_t c = 0; c < w; ++c) cut.samples.push_back(At(y + r, x + c));
    }
    return cut;
  }
};

// Blotches with grain on top, so that tiles differ in mean and in SD.
TPicture NoisyPicture(std::int32_t width, std::int32_t height, std::uint16_t maxValue, unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so a picture is the same on every
  // platform and a failure can be repeated.
  std::mt19937 random(seed);
  TPicture picture{width, height, {}};
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      // Four levels, 0 to 3 times a sixth of the range: 0, 42, 84 or 126 for a maximum of 255.
      const unsigned blotch = ((r / 7 + c / 5) % 4) * (maxValue / 6u);
      // The factor of 1 to 3 thirds changes every 9 columns and gives bands of weak and strong
      // grain. For 255 the grain reaches at most 85, so the sum stays at or below 126 + 85 = 211
      // and cannot wrap in the cast.
      const unsigned grain = random() % (maxValue / 3u + 1) * ((c / 9) % 3 + 1) / 3;
      picture.samples.push_back(static_cast<std::uint16_t>(blotch + grain));
    }
  }
  return picture;
}

// Stores the samples unscaled, so maxval must be no smaller than the largest of them. Above 255
// the format uses two bytes per sample.
std::vector<std::uint8_t> Pgm(const TPicture& picture, std::uint32_t maxval) {
  TPnmRecipe recipe;
  recipe.width = picture.width;
  recipe.height = picture.height;
  recipe.maxval = maxval;
  recipe.samples = picture.samples;
  return EncodePnm(recipe);
}

std::vector<std::uint8_t> Png(const TPicture& picture, std::uint32_t xPerMetre = 0, std::uint32_t yPerMetre = 0) {
  TPngRecipe recipe = GrayPng(picture.width, picture.height, TPngColour::Gray, 8,
                              [&](std::int32_t r, std::int32_t c) { return picture.At(r, c); });
  // A zero x leaves the resolution unset, so the file states none; y is then ignored.
  if (xPerMetre > 0) recipe.pixelsPerUnit = std::array<std::uint32_t, 2>{xPerMetre, yPerMetre};
  return EncodePng(recipe);
}

std::vector<std::uint8_t> Bitmap(const TPicture& picture, bool topDown) {
  TBitmapRecipe recipe = GrayBitmap(picture.width, picture.height, [&](std::int32_t r, std::int32_t c) {
    // The recipe counts its rows from the bottom of the picture, so row 0 asks for the picture's
    // last row. With this flip both settings of topDown show the same picture and differ only in
    // the order of rows in the file.
    return static_cast<std::uint8_t>(picture.At(picture.height - 1 - r, c));
  });
  recipe.topDown = topDown;
  return EncodeBitmap(recipe);
}

struct TTiledRun {
  TRunResult result;
  TNoiseProfile profile;
  std::vector<std::string> calls;
};

// Runs the whole analysis with tiles switched on and gathers what it returns, what it fills in and
// what it reports, so a test can check all three from one run.
TTiledRun RunWithTiles(const std::string& path, const TTileSize& size,
                       const std::optional<TImageRegion>& region = std::nullopt) {
  TTiledRun run;
  TRecordingReporter reporter;
  TRunOptions options;
  options.tiles = size;
  options.region = region;
  // The run writes its tile map through this pointer, so the profile has to exist until
  // RunAnalysis returns.
  options.profile = &run.profile;
  run.result = RunAnalysis(path, reporter, options);
  run.calls = reporter.calls;
  return run;
}

TTileSize Pixels(double side) { return {TTileUnit::Pixels, side}; }
TTileSize Millimetres(double side) { return {TTileUnit::Millimetres, side}; }

// ---- Every tile against its own image ----------------------------------------

// sum / count with five decimals, ties to even, in integers.
std::string MeanText(TExactSum sum, TExactSum count) {
  // Scaling by 100000 first makes the quotient count units of the fifth decimal, and the remainder
  // then decides the rounding without any floating point. For 1 / 64 the quotient is 1562 with
  // remainder 32, a tie that stays at the even 1562; 3 / 64 gives 4687 and goes up to 4688. The
  // count must not be zero.
  const TExactSum scaled = sum * 100000;
  TExactSum whole = scaled / count;
  const TExactSum twice = 2 * (scaled % count);
  if (twice > count || (twice == count && whole % 2 == 1)) ++whole;
  char text[64];
  // The fraction is padded to five digits; without that, 1562 would print as 0.1562 instead of
  // 0.01562.
  std::snprintf(text, sizeof text, "%lld.%05lld", static_cast<long long>(whole / 100000),
                static_cast<long long>(whole % 100000));
  return text;
}

// R1 = sqrt(lag variance / variance) from the windows' plain sums.
std::string RatioText(const TWindowSums& samples, const TWindowSums& lag) {
  // With n samples, q is n (n - 1) times their variance, and qLag is the same for the m
  // differences. Keeping both as integers leaves the final root as the only rounding.
  const TExactSum n = samples.count, m = lag.count;
  const TExactSum q = n * samples.sumOfSquares - samples.sum * samples.sum;
  const TExactSum qLag = m * lag.sumOfSquares - lag.sum * lag.sum;
  // A tile of equal samples has no variance to divide by, and its ratio is an empty text, not a
  // zero.
  if (q == 0) return "";
  // The 2 in the denominator halves the variance of the differences. The difference of two
  // independent pixels has twice the variance of one, so uncorrelated noise gives a ratio near 1.
  return testing::CorrectlyRoundedRoot(qLag * n * (n - 1), 2 * m * (m - 1) * q);
}

// The tile's figures from its samples alone, one pixel at a time.
TTileFigures ReferenceFigures(const TPicture& tile) {
  using testing::PlainWindowSums;
  // The last two arguments are the row and column distance of a difference. 0, 0 sums the samples
  // themselves, 1, 0 differences between rows and 0, 1 those between columns. A 16 x 16 tile has
  // 256 samples but 240 differences each way.
  const TWindowSums samples = PlainWindowSums(tile.samples, tile.width, tile.height, 0, 0);
  TTileFigures figures;
  figures.count = samples.count;
  figures.mean = MeanText(samples.sum, samples.count);
  figures.deviation = testing::CorrectlyRoundedDeviation(samples, false);
  figures.ratioVertical = RatioText(samples, PlainWindowSums(tile.samples, tile.width, tile.height, 1, 0));
  figures.ratioHorizontal = RatioText(samples, PlainWindowSums(tile.samples, tile.width, tile.height, 0, 1));
  return figures;
}

// The figures are texts, so this demands the same five decimals digit for digit, with no
// tolerance.
void ExpectFigures(const TTileFigures& actual, const TTileFigures& expected) {
  EXPECT_EQ(actual.count, expected.count);
  EXPECT_EQ(actual.mean, expected.mean);
  EXPECT_EQ(actual.deviation, expected.deviation);
  EXPECT_EQ(actual.ratioVertical, expected.ratioVertical);
  EXPECT_EQ(actual.ratioHorizontal, expected.ratioHorizontal);
}

TEST(TileMap, EveryTileMeasuresAsItsRectangleCutOutAndRunAlone) {
  for (const std::uint16_t maxValue : {std::uint16_t{255}, std::uint16_t{65535}}) {
    SCOPED_TRACE(maxValue);
    TScratchDirectory folder;
    // Tiles of 16 pixels cover 64 x 48 of the 77 x 53 pixels; the 13 columns and 5 rows left over
    // make no whole tile.
    const TPicture picture = NoisyPicture(77, 53, maxValue, 3);
    const TTiledRun run = RunWithTiles(folder.WriteFile("whole.pgm", Pgm(picture, maxValue)), Pixels(16));
    ASSERT_EQ(run.result.end, TRunEnd::Measured);
    ASSERT_TRUE(run.profile.tiles);
    const TTileMap& map = *run.profile.tiles;
    ASSERT_EQ(map.grid.columns, 4);
    ASSERT_EQ(map.grid.rows, 3);
    for (std::int64_t i = 0; i < map.grid.Tiles(); ++i) {
      SCOPED_TRACE(i);
      const TPicture tile = picture.Cut(map.X(i), map.Y(i), 16, 16);
      const TTileFigures figures = TileFiguresOf(map, i);
      ExpectFigures(figures, ReferenceFigures(tile));

      // The plain run writes the count and the SD on the first line of its
      // result file; it rounds a double, so it may differ only at an exact tie.
      TRecordingReporter plain;
      // The result file is read straight after this run, before the loop starts the next one, so
      // its first line belongs to this tile.
      ASSERT_EQ(RunAnalysis(folder.WriteFile("tile.pgm", Pgm(tile, maxValue)), plain).end, TRunEnd::Measured);
      const std::vector<std::string> first = testing::ResultFields(testing::ResultLines().at(0));
      EXPECT_EQ(std::to_string(figures.count), first.at(3));
      const TWindowSums samples = testing::PlainWindowSums(tile.samples, 16, 16, 0, 0);
      const TExactSum n = samples.count;
      // A differing text is accepted only if the exact variance, given as the fraction q / (n (n -
      // 1)), puts the SD halfway between two five-decimal values. Any other difference is an error
      // in one of the two paths.
      if (first.at(1) != figures.deviation) {
        EXPECT_TRUE(testing::IsFiveDecimalTie(n * samples.sumOfSquares - samples.sum * samples.sum, n * (n - 1)))
            << first.at(1) << " against " << figures.deviation;
      }
      // Half a unit of the fifth decimal, the most that correct rounding can move a value.
      EXPECT_NEAR(TileDeviation(map, i), std::stod(figures.deviation), 5e-6);
      EXPECT_NEAR(TileMean(map, i), std::stod(figures.mean), 5.01e-6);  // ties included
    }
  }
}

// Tiles start at the top-left corner of the picture as displayed, whatever
// order the rows come in; the partial tiles at the right and the bottom are
// left out, whatever they hold.
TEST(TileMap, WholeTilesFromTheTopLeftInEveryRowOrder) {
  TPicture picture = NoisyPicture(70, 45, 255, 8);
  for (std::int32_t r = 0; r < picture.height; ++r) {
    for (std::int32_t c = 0; c < picture.width; ++c) {
      // Fills everything outside the 60 x 36 pixels of whole tiles with a checkerboard of 0 and
      // 255, so a single pixel taken from there by mistake would change a tile's sums.
      if (r >= 36 || c >= 60) picture.samples[r * picture.width + c] = (r * 31 + c * 17) % 2 ? 255 : 0;
    }
  }
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } forms[] = {
      {"bottom-up.bmp", Bitmap(picture, false)},
      {"top-down.bmp", Bitmap(picture, true)},
      {"gray.png", Png(picture)},
      {"gray.pgm", Pgm(picture, 255)},
  };
  std::vector<TTileSums> firstSums;
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    TScratchDirectory folder;
    const TTiledRun run = RunWithTiles(folder.WriteFile(form.name, form.bytes), Pixels(12));
    ASSERT_TRUE(run.profile.tiles);
    const TTileMap& map = *run.profile.tiles;
    // The sums themselves, not only the figures: differences are taken in
    // the picture's order (top minus the row below) whatever the file's.
    if (firstSums.empty()) firstSums = map.tiles;
    // For the first form this compares the sums with themselves. From then on each file is held
    // against the bottom-up bitmap, whose rows arrive in the opposite order.
    EXPECT_EQ(map.tiles, firstSums);
    EXPECT_EQ(map.grid.columns, 5);
    EXPECT_EQ(map.grid.rows, 3);
    EXPECT_EQ(map.grid.rightOver, 10);
    EXPECT_EQ(map.grid.bottomOver, 9);
    // Three partial tiles along the right edge, five along the bottom and one in the corner.
    EXPECT_EQ(map.grid.PartialTiles(), 3 + 5 + 1);
    for (std::int64_t i = 0; i < map.grid.Tiles(); ++i) {
      SCOPED_TRACE(i);
      ExpectFigures(TileFiguresOf(map, i), ReferenceFigures(picture.Cut(map.X(i), map.Y(i), 12, 12)));
    }
  }
}

TEST(TileMap, ARegionIsTiledFromItsOwnCorner) {
  TScratchDirectory folder;
  const TPicture picture = NoisyPicture(90, 60, 65535, 5);
  // The corner 7, 11 is no multiple of 15, so a grid laid from the image's corner would cut other
  // rectangles. 50 x 40 pixels hold 3 x 2 tiles.
  const TImageRegion region{7, 11, 50, 40};
  const TTiledRun run = RunWithTiles(folder.WriteFile("whole.pgm", Pgm(picture, 65535)), Pixels(15), region);
  ASSERT_EQ(run.result.end, TRunEnd::Measured);
  EXPECT_EQ(run.calls.at(2), "log Region: 7,11,50,40");
  ASSERT_TRUE(run.profile.tiles);
  const TTileMap& map = *run.profile.tiles;
  ASSERT_EQ(map.grid.Tiles(), 3 * 2);
  // The map keeps the region's corner apart from its tile positions. X and Y count from that
  // corner, which is why the loop adds the region's x and y before cutting the reference tile.
  EXPECT_EQ(map.originX, 7);
  EXPECT_EQ(map.originY, 11);
  for (std::int64_t i = 0; i < map.grid.Tiles(); ++i) {
    ExpectFigures(TileFiguresOf(map, i),
                  ReferenceFigures(picture.Cut(region.x + map.X(i), region.y + map.Y(i), 15, 15)));
  }
}

// ---- Sizes ----------------------------------------------------------------------

TEST(TileMap, GridOfEverySizeAndResolution) {
  // The partial count is the rows at the right, the columns at the bottom and the corner: 70 x 70
  // in 16-pixel tiles gives 4 + 4 + 1 = 9. At half the vertical resolution 1.27 mm is 30 x 15
  // pixels, hence 3 columns, 6 rows and 10 partial tiles. A resolution stated for one direction
  // serves for both, and a size left unset becomes 1.27 mm with a resolution and 64 pixels
  // without.
  const struct {
    TTileSize size;
    std::int32_t width, height;
    double perMetreX, perMetreY;
    std::int32_t tileWidth, tileHeight, columns, rows, partial;
  } cases[] = {
      {Pixels(16), 64, 64, 0, 0, 16, 16, 4, 4, 0},
      {Pixels(16), 70, 64, 0, 0, 16, 16, 4, 4, 4},
      {Pixels(16), 64, 70, 0, 0, 16, 16, 4, 4, 4},
      {Pixels(16), 70, 70, 0, 0, 16, 16, 4, 4, 9},
      {Pixels(64), 64, 64, 0, 0, 64, 64, 1, 1, 0},
      {Millimetres(1.27), 100, 100, kPixelsPerMetre600, kPixelsPerMetre600, 30, 30, 3, 3, 7},
      {Millimetres(1.27), 100, 100, kPixelsPerMetre600, kPixelsPerMetre600 / 2, 30, 15, 3, 6, 3 + 6 + 1},
      {Millimetres(1.27), 100, 100, 0, kPixelsPerMetre600, 30, 30, 3, 3, 7},  // one direction stated
      {Millimetres(0.1), 100, 100, kPixelsPerMetre600, kPixelsPerMetre600, 2, 2, 50, 50, 0},  // 2.36 px
      {TTileSize{}, 100, 100, kPixelsPerMetre600, kPixelsPerMetre600, 30, 30, 3, 3, 7},       // 1.27 mm
      {TTileSize{}, 100, 100, 0, 0, 64, 64, 1, 1, 3},                                         // 64 px
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TileSizeText(c.size) + " on " + std::to_string(c.width) + " x " + std::to_string(c.height));
    TImageInfo info;
    info.width = c.width;
    info.height = c.height;
    info.pixelsPerMetreX = c.perMetreX;
    info.pixelsPerMetreY = c.perMetreY;
    const auto grid = TileGridOf(c.size, info);
    // TileGridOf returns either a grid or the outcome that refuses it, so the kind has to be
    // settled before the grid is taken out.
    ASSERT_TRUE(std::holds_alternative<TTileGrid>(grid));
    const TTileGrid& g = std::get<TTileGrid>(grid);
    EXPECT_EQ(g.tileWidth, c.tileWidth);
    EXPECT_EQ(g.tileHeight, c.tileHeight);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.PartialTiles(), c.partial);
  }
}

TEST(TileMap, MillimetresUseTheResolutionTheFileStates) {
  TScratchDirectory folder;
  const TPicture picture = NoisyPicture(100, 70, 255, 4);
  const std::string png = folder.WriteFile("600x300.png", Png(picture, kPixelsPerMetre600, kPixelsPerMetre600 / 2));
  const TTiledRun asked = RunWithTiles(png, Millimetres(1.27));
  ASSERT_TRUE(asked.profile.tiles);
  EXPECT_EQ(asked.profile.tiles->grid.tileWidth, 30);
  EXPECT_EQ(asked.profile.tiles->grid.tileHeight, 15);
  // A size left unset has to act just like 1.27 mm on a file with a resolution, down to the same
  // sums in every tile.
  const TTiledRun automatic = RunWithTiles(png, TTileSize{});
  ASSERT_TRUE(automatic.profile.tiles);
  EXPECT_EQ(automatic.profile.tiles->size.unit, TTileUnit::Millimetres);
  EXPECT_EQ(automatic.profile.tiles->grid.tileWidth, 30);
  EXPECT_EQ(automatic.profile.tiles->tiles, asked.profile.tiles->tiles);

  // PGM has no place for a resolution that the loader could use, so the unset size falls back to
  // 64 pixels. The 100 x 70 picture holds one such tile.
  const TTiledRun unstated = RunWithTiles(folder.WriteFile("plain.pgm", Pgm(picture, 255)), TTileSize{});
  ASSERT_TRUE(unstated.profile.tiles);
  EXPECT_EQ(TileSizeText(unstated.profile.tiles->size), "64 px");
  EXPECT_EQ(unstated.profile.tiles->grid.Tiles(), 1);
}

TEST(TileMap, ParsesSizesAndNamesWhatIsWrong) {
  // A bare number means pixels, and the unit may be in capitals. Pixels must be whole; millimetres
  // may have a fraction, with digits on both sides of the point. Zero, negative and too small each
  // have their own answer, but only for text that is otherwise well formed: "--64" is malformed,
  // not negative.
  const struct {
    const char* text;
    std::variant<TTileSize, TTileSizeProblem> expected;
  } cases[] = {
      {"64", Pixels(64)},
      {"64px", Pixels(64)},
      {"64PX", Pixels(64)},
      {"2", Pixels(2)},
      {"1.27mm", Millimetres(1.27)},
      {"3mm", Millimetres(3)},
      {"0", TTileSizeProblem::Zero},
      {"0px", TTileSizeProblem::Zero},
      {"0.0mm", TTileSizeProblem::Zero},
      {"-64", TTileSizeProblem::Negative},
      {"-1.27mm", TTileSizeProblem::Negative},
      {"1", TTileSizeProblem::BelowMinimum},
      {"", TTileSizeProblem::Malformed},
      {"px", TTileSizeProblem::Malformed},
      {"64.5", TTileSizeProblem::Malformed},
      {"64.5px", TTileSizeProblem::Malformed},
      {"64 px", TTileSizeProblem::Malformed},
      {"1,27mm", TTileSizeProblem::Malformed},
      {"1.mm", TTileSizeProblem::Malformed},
      {".5mm", TTileSizeProblem::Malformed},
      {"1e2mm", TTileSizeProblem::Malformed},
      {"64in", TTileSizeProblem::Malformed},
      {"--64", TTileSizeProblem::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseTileSize(c.text);
    // Compares which kind of answer came back first; otherwise std::get on the expected value
    // could throw for the wrong kind.
    ASSERT_EQ(parsed.index(), c.expected.index());
    if (const auto* size = std::get_if<TTileSize>(&parsed)) {
      EXPECT_EQ(size->unit, std::get<TTileSize>(c.expected).unit);
      EXPECT_EQ(size->value, std::get<TTileSize>(c.expected).value);
    } else {
      EXPECT_EQ(std::get<TTileSizeProblem>(parsed), std::get<TTileSizeProblem>(c.expected));
    }
  }
  // The text for display puts a space before the unit, a form that the parser above refuses, so it
  // is not meant to be parsed again.
  EXPECT_EQ(TileSizeText(Millimetres(1.27)), "1.27 mm");
  EXPECT_EQ(TileSizeText(Pixels(64)), "64 px");
}

// ---- The summary ---------------------------------------------------------------------

// Eight 4 x 4 tiles, each a checkerboard of mean 100 + 10 k and amplitude
// k + 1: SD (k + 1) sqrt(16/15), every summary figure known in closed form.
TEST(TileMap, SummaryOfTilesWhoseFiguresAreKnown) {
  TScratchDirectory folder;
  TPicture picture{16, 8, {}};
  for (std::int32_t r = 0; r < 8; ++r) {
    for (std::int32_t c = 0; c < 16; ++c) {
      // Numbers the tiles row by row, four to a row: the pixel at row 5, column 9 is in tile 4 + 2
      // = 6, with mean 160 and amplitude 7. The largest value is 170 + 8 = 178, well inside 8
      // bits.
      const int k = (r / 4) * 4 + c / 4;
      const int sign = (r + c) % 2 ? 1 : -1;
      picture.samples.push_back(static_cast<std::uint16_t>(100 + 10 * k + sign * (k + 1)));
    }
  }
  // Three rows more make the smallest image the run measures; they are the
  // bottom's partial tiles.
  TPicture framed{16, 11, picture.samples};
  // The added rows are black, so they would pull down the lower tiles' means if they were counted.
  framed.samples.resize(16 * 11, 0);
  const TTiledRun run = RunWithTiles(folder.WriteFile("tiles.pgm", Pgm(framed, 255)), Pixels(4));
  ASSERT_TRUE(run.profile.tiles);
  const TTileMap& map = *run.profile.tiles;
  ASSERT_EQ(map.grid.Tiles(), 8);
  EXPECT_EQ(map.grid.PartialTiles(), 4);
  const TTileSummary summary = TileSummaryOf(map);
  EXPECT_EQ(summary.tiles, 8);
  // The mean of 100 + 10 k for k from 0 to 7 is 100 + 35. Under the root below, 25.5 is the mean
  // of the squares 1 to 64, and the 6 is the variance of 0 to 7 with 7 as divisor.
  EXPECT_EQ(summary.meanOfMeans, "135.00000");
  EXPECT_EQ(summary.deviationRms, "5.21536");      // sqrt(25.5 * 16/15)
  EXPECT_EQ(summary.deviationOfMeans, "24.49490");  // 10 sqrt(6)
  EXPECT_EQ(summary.lowestDeviation, "1.03280");    // sqrt(16/15)
  EXPECT_EQ(summary.highestDeviation, "8.26236");
  // Shows that the ratio comes from the unrounded deviations: dividing the two printed texts,
  // 8.26236 by 1.03280, would give 7.99996.
  EXPECT_EQ(summary.highestOverLowest, "8.00000");
  EXPECT_EQ(summary.lowestTile, 0);
  EXPECT_EQ(summary.highestTile, 7);
  const TTileFigures first = TileFiguresOf(map, 0);
  // Neighbours differ by +-2: 12 differences of variance 4 x 12/11, halved,
  // over 16/15.
  EXPECT_EQ(first.ratioVertical, "1.43019");
  EXPECT_EQ(first.ratioHorizontal, "1.43019");
}

// The summary agrees with what a spreadsheet would make of the tile table.
TEST(TileMap, SummaryAgreesWithTheTable) {
  TScratchDirectory folder;
  // 130 x 97 pixels in tiles of 13 make 10 x 7 tiles, with 6 rows left at the bottom.
  const TPicture picture = NoisyPicture(130, 97, 65535, 9);
  const TTiledRun run = RunWithTiles(folder.WriteFile("noise.pgm", Pgm(picture, 65535)), Pixels(13));
  ASSERT_TRUE(run.profile.tiles);
  const TTileMap& map = *run.profile.tiles;
  const TTileSummary summary = TileSummaryOf(map);
  ASSERT_EQ(summary.tiles, 70);
  double meanSum = 0, meanSquares = 0, varianceSum = 0;
  double lowest = 1e300, highest = 0;
  for (std::int64_t i = 0; i < summary.tiles; ++i) {
    const TTileFigures figures = TileFiguresOf(map, i);
    const double mean = std::stod(figures.mean), deviation = std::stod(figures.deviation);
    meanSum += mean;
    meanSquares += mean * mean;
    varianceSum += deviation * deviation;
    lowest = std::min(lowest, deviation);
    highest = std::max(highest, deviation);
  }
  const double tiles = static_cast<double>(summary.tiles);
  // Each mean in the table is off by at most half a unit of the fifth decimal, and so is their
  // average; the summary's own rounding adds as much again, which makes 1e-5. The deviations below
  // go through squares and roots and get a wider margin.
  EXPECT_NEAR(std::stod(summary.meanOfMeans), meanSum / tiles, 1e-5);
  EXPECT_NEAR(std::stod(summary.deviationRms), std::sqrt(varianceSum / tiles), 1e-4);
  EXPECT_NEAR(std::stod(summary.deviationOfMeans),
              std::sqrt((meanSquares - meanSum * meanSum / tiles) / (tiles - 1)), 1e-4);
  // The index of the lowest or highest tile must lead to the very text the summary prints, and the
  // next lines check that this is the extreme of the whole table.
  EXPECT_EQ(summary.lowestDeviation, TileFiguresOf(map, summary.lowestTile).deviation);
  EXPECT_EQ(summary.highestDeviation, TileFiguresOf(map, summary.highestTile).deviation);
  EXPECT_DOUBLE_EQ(std::stod(summary.lowestDeviation), lowest);
  EXPECT_DOUBLE_EQ(std::stod(summary.highestDeviation), highest);
  EXPECT_NEAR(std::stod(summary.highestOverLowest), highest / lowest, 1e-4);
}

TEST(TileMap, TilesWithoutNoiseHaveNoRatios) {
  TScratchDirectory folder;
  TPicture flat{24, 24, std::vector<std::uint16_t>(24 * 24, 40)};
  // Pixel 0 lies in tile 0, so of the 2 x 2 tiles the other three stay without any noise.
  flat.samples[0] = 41;  // one tile with noise
  const TTiledRun run = RunWithTiles(folder.WriteFile("flat.pgm", Pgm(flat, 255)), Pixels(12));
  ASSERT_TRUE(run.profile.tiles);
  const TTileFigures quiet = TileFiguresOf(*run.profile.tiles, 3);
  EXPECT_EQ(quiet.deviation, "0.00000");
  EXPECT_EQ(quiet.ratioVertical, "");
  EXPECT_EQ(quiet.ratioHorizontal, "");
  const TTileSummary summary = TileSummaryOf(*run.profile.tiles);
  EXPECT_EQ(summary.lowestDeviation, "0.00000");
  // Tiles 1, 2 and 3 all have a deviation of zero; the first of equals is named.
  EXPECT_EQ(summary.lowestTile, 1);
  EXPECT_EQ(summary.highestTile, 0);
  // The lowest deviation is zero, so the quotient does not exist and the text is empty.
  EXPECT_EQ(summary.highestOverLowest, "");
}

// ---- Refusals ----------------------------------------------------------------------------

TEST(TileMap, SizesThatMakeNoTilesAreRefusedBeforeAnythingIsMeasured) {
  const std::string earlier = "earlier result\r\n";
  // On the 64 x 48 picture, 65 pixels are one too wide. The region's tile of 30 fits its width of
  // 40 but not its height of 20, so one direction is enough for a refusal. 0.05 mm at 600 dpi is
  // 1.18 pixels and rounds to less than two.
  const struct {
    const char* name;
    TTileSize size;
    bool resolution;
    std::optional<TImageRegion> region;
    TLoadOutcome outcome;
    std::string message;
  } cases[] = {
      {"wider than the image", Pixels(65), true, std::nullopt, TLoadOutcome::TileLargerThanImage,
       "Error：タイルの大きさが画像（または領域）を超えています。"},
      {"larger than the region", Pixels(30), true, TImageRegion{0, 0, 40, 20}, TLoadOutcome::TileLargerThanImage,
       "Error：タイルの大きさが画像（または領域）を超えています。"},
      {"millimetres without a resolution", Millimetres(1.27), false, std::nullopt,
       TLoadOutcome::TileWithoutResolution,
       "Error：解像度が記録されていない画像です。タイルの大きさはピクセルで指定してください。"},
      {"below two pixels", Millimetres(0.05), true, std::nullopt, TLoadOutcome::TileTooSmall,
       "Error：タイルが小さすぎます。2 x 2 ピクセル以上を指定してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDirectory folder;
    // Puts an earlier result in place first, so the test can show that a refused run leaves it
    // byte for byte as it was.
    folder.WriteFile("resultSD.csv", {earlier.begin(), earlier.end()});
    const TPicture picture = NoisyPicture(64, 48, 255, 1);
    const std::string path = folder.WriteFile(
        "in.png", c.resolution ? Png(picture, kPixelsPerMetre600, kPixelsPerMetre600) : Png(picture));
    const TTiledRun run = RunWithTiles(path, c.size, c.region);
    EXPECT_EQ(run.result.end, TRunEnd::Failed);
    EXPECT_EQ(run.result.load, c.outcome);
    // The whole sequence of reports is fixed: the start, the region if there is one, the size, the
    // message, and last the caption set back to Execute. The size comes before the message because
    // the grid can be judged only once it is known.
    std::vector<std::string> calls = {"log I am working...", "caption Working"};
    if (c.region) calls.push_back("log Region: " + RegionText(*c.region));
    calls.insert(calls.end(), {"size 64 48", "log " + c.message, "caption Execute"});
    EXPECT_THAT(run.calls, ElementsAreArray(calls));
    EXPECT_EQ(testing::ReadWholeFile("resultSD.csv"), earlier);
    EXPECT_FALSE(run.profile.tiles);
  }
}

TEST(TileMap, TooManyTilesAreRefused) {
  TImageInfo info;
  info.width = 1450;
  // 725 x 725 is 525,625 tiles, which is over the limit.
  info.height = 1450;  // 725 x 725 tiles of 2 px
  const auto refused = TileGridOf(Pixels(2), info);
  ASSERT_TRUE(std::holds_alternative<TLoadOutcome>(refused));
  EXPECT_EQ(std::get<TLoadOutcome>(refused), TLoadOutcome::TooManyTiles);
  info.width = 65535;
  info.height = 32768;  // the most pixels the tool reads, in 64-pixel tiles
  // 1023 columns by 512 rows make 523,776 tiles, which must still be accepted. The limit therefore
  // lies between this count and the one refused above, and changing it can break either check.
  EXPECT_TRUE(std::holds_alternative<TTileGrid>(TileGridOf(Pixels(64), info)));
}

}  // namespace
}  // namespace mottlex

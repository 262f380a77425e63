// The tile map and the noise-against-level plot as pictures: tiles coloured
// where they lie, by their SD, the left-out edges untouched, the extremes
// outlined; the level plot's points rising with the tiles' SD; files of
// both kinds in a program without windows.
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "LevelPlot.h"
#include "PlotApplication.h"
#include "PlotAxes.h"
#include "PnmWriter.h"
#include "run/AnalysisRun.h"
#include "SvgText.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "TileMapPlot.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

class TSilentReporter : public TRunReporter {
 public:
  void AddLogLine(const std::string&) override {}
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(TResultSlot, const std::string&) override {}
};

// 100 x 70 pixels of mean 128, a checkerboard whose amplitude grows by 3
// from one 16-pixel tile to the next on the right and by 1 downwards;
// measured with 16-pixel tiles (6 x 4, with 4 columns and 6 rows of pixels
// left out) and a display copy; or only `region`, or with tiles of `tile`
// pixels, the run ending as `end` says.
TNoiseProfile MeasuredProfile(std::optional<TImageRegion> region = std::nullopt, int tile = 16,
                              TRunEnd end = TRunEnd::Measured) {
  TScratchDirectory folder;
  TPnmRecipe recipe;
  recipe.width = 100;
  recipe.height = 70;
  for (int r = 0; r < 70; ++r) {
    for (int c = 0; c < 100; ++c) {
      const int amplitude = 2 + 3 * (c / 16) + r / 16;
      recipe.samples.push_back(static_cast<std::uint16_t>(128 + ((r + c) % 2 ? amplitude : -amplitude)));
    }
  }
  const std::string path = folder.WriteFile("ramp.pgm", EncodePnm(recipe));
  TNoiseProfile profile;
  TRunOptions options;
  options.profile = &profile;
  options.tiles = TTileSize{TTileUnit::Pixels, static_cast<double>(tile)};
  options.displayCopy = true;
  options.resultFile = "";
  options.region = region;
  TSilentReporter silent;
  EXPECT_EQ(RunAnalysis(path, silent, options).end, end);
  return profile;
}

bool Gray(QRgb pixel) { return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel); }

TEST(TileMapPicture, ColoursEachTileWhereItLiesByItsSd) {
  ASSERT_TRUE(EnsureGuiApplication());
  const TNoiseProfile profile = MeasuredProfile();
  ASSERT_TRUE(profile.tiles);
  const TTileMap& map = *profile.tiles;
  ASSERT_EQ(map.grid.Tiles(), 24);
  // Four device pixels per image pixel over a mid gray.
  QImage image(400, 280, QImage::Format_RGB32);
  image.fill(QColor(128, 128, 128));
  QPainter painter(&image);
  PaintTileOverlay(painter, QTransform::fromScale(4, 4), map);
  painter.end();

  const TTileSummary summary = TileSummaryOf(map);
  EXPECT_EQ(summary.lowestTile, 0);   // top left: the least noise
  EXPECT_EQ(summary.highestTile, map.Index(3, 5));  // bottom right of the whole tiles: the most
  auto centre = [&](std::int64_t index) {
    return image.pixel(4 * (map.X(index) + 8), 4 * (map.Y(index) + 8));
  };
  const QRgb lowest = centre(summary.lowestTile), highest = centre(summary.highestTile);
  EXPECT_GT(qBlue(lowest), qGreen(lowest));  // viridis starts dark violet...
  EXPECT_GT(qGreen(highest), qBlue(highest));  // ... and ends yellow
  EXPECT_GT(qRed(highest), qBlue(highest));
  // Along the top row the SD grows, and so does the green of the colour.
  for (std::int32_t c = 1; c < map.grid.columns; ++c) {
    EXPECT_GT(qGreen(centre(map.Index(0, c))), qGreen(centre(map.Index(0, c - 1)))) << c;
  }
  // The left-out pixels at the right and the bottom keep the picture's gray.
  EXPECT_EQ(image.pixel(4 * 98, 4 * 30), QColor(128, 128, 128).rgb());
  EXPECT_EQ(image.pixel(4 * 50, 4 * 67), QColor(128, 128, 128).rgb());
  EXPECT_FALSE(Gray(image.pixel(4 * 95, 4 * 30)));  // the last whole column is coloured
  // The highest tile is outlined in red, just outside its edge.
  const QRgb outline = image.pixel(4 * map.X(summary.highestTile) - 1, 4 * (map.Y(summary.highestTile) + 8));
  EXPECT_GT(qRed(outline), 150);
  EXPECT_LT(qGreen(outline), 100);
}

TEST(TileMapPicture, ViridisRunsFromDarkVioletToYellow) {
  const QColor start = ViridisColour(0), middle = ViridisColour(0.5), end = ViridisColour(1);
  EXPECT_NEAR(start.red(), 68, 4);
  EXPECT_NEAR(start.green(), 1, 4);
  EXPECT_NEAR(start.blue(), 84, 4);
  EXPECT_NEAR(middle.red(), 33, 4);
  EXPECT_NEAR(middle.green(), 145, 4);
  EXPECT_NEAR(middle.blue(), 140, 4);
  EXPECT_NEAR(end.red(), 253, 4);
  EXPECT_NEAR(end.green(), 231, 4);
  EXPECT_NEAR(end.blue(), 37, 4);
  // Luminance rises all along: a perceptually ordered scale.
  double luminance = -1;
  for (int k = 0; k <= 20; ++k) {
    const QColor colour = ViridisColour(k / 20.0);
    const double now = 0.2126 * colour.red() + 0.7152 * colour.green() + 0.0722 * colour.blue();
    EXPECT_GT(now, luminance) << k;
    luminance = now;
  }
}

// Noise rising with level: the tiles' points climb from left to right.
TEST(LevelPicture, PointsClimbWithTheTilesSd) {
  ASSERT_TRUE(EnsureGuiApplication());
  TNoiseProfile profile = MeasuredProfile();
  // Tiles whose mean and SD both grow with their index.
  TTileMap rising = *profile.tiles;
  for (std::size_t i = 0; i < rising.tiles.size(); ++i) {
    const std::int64_t n = 256, mean = 20 + 8 * static_cast<std::int64_t>(i), spread = 1 + static_cast<std::int64_t>(i);
    // Half the samples mean - spread, half mean + spread.
    rising.tiles[i].sum = n * mean;
    rising.tiles[i].squares = static_cast<std::uint64_t>(n / 2 * ((mean - spread) * (mean - spread) +
                                                                  (mean + spread) * (mean + spread)));
  }
  profile.tiles = std::make_shared<const TTileMap>(rising);
  QImage image(800, 500, QImage::Format_RGB32);
  QPainter painter(&image);
  PaintLevelPlot(painter, image.rect(), profile);
  painter.end();
  // The points' colour (the vertical direction's blue, drawn half opaque):
  // blue well above red. Below the legend's line, their mean row per column
  // band must fall (rise on screen) from left to right.
  std::map<int, std::pair<double, int>> bands;  // x / 40 -> sum of y, count
  for (int y = 80; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qBlue(pixel) > qRed(pixel) + 60 && qBlue(pixel) > qGreen(pixel) + 20) {
        bands[x / 40].first += y;
        ++bands[x / 40].second;
      }
    }
  }
  ASSERT_GE(bands.size(), 4u);
  double previous = 1e9;
  for (const auto& [band, sums] : bands) {
    const double meanRow = sums.first / sums.second;
    EXPECT_LT(meanRow, previous) << band;
    previous = meanRow;
  }
}

// The diamond is the measured image's: the whole image's, or the region's
// when one is measured. A run that made no tiles names no range of levels.
TEST(LevelPicture, SaysWhatTheDiamondAndTheAxesStandFor) {
  TTempFolder folder;
  const struct {
    std::string name;
    TNoiseProfile profile;
    std::vector<QString> shown, notShown;
  } cases[] = {
      {"whole image", MeasuredProfile(), {"whole image: mean", "tile mean (gray levels 0-255)"}, {"region"}},
      {"region", MeasuredProfile(TImageRegion{10, 5, 60, 40}), {"region: mean", "tiles of 16 x 16"}, {"whole image"}},
      {"tile size refused",
       MeasuredProfile(std::nullopt, 200, TRunEnd::Failed),
       {"tile mean (gray levels)"},
       {"0-0", "whole image"}},
      {"nothing measured", TNoiseProfile{}, {"tile mean (gray levels)", "No image measured yet."}, {"0-0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / (c.name + ".svg")).string();
    ASSERT_EQ(SaveLevelPlot(c.profile, path), "");
    const QString text = SvgText(path);
    for (const QString& shown : c.shown) {
      EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    }
    for (const QString& hidden : c.notShown) EXPECT_FALSE(text.contains(hidden)) << hidden.toStdString();
  }
}

TEST(TileMapFiles, WritesPngAndSvgOfEveryDrawing) {
  TTempFolder folder;
  const TNoiseProfile profile = MeasuredProfile();
  const std::string mapPng = (folder / "map.png").string(), mapSvg = (folder / "map.svg").string();
  const std::string levelPng = (folder / "level.png").string(), levelSvg = (folder / "level.svg").string();
  ASSERT_EQ(SaveTileMap(profile, mapPng), "");
  ASSERT_EQ(SaveTileMap(profile, mapSvg), "");
  ASSERT_EQ(SaveLevelPlot(profile, levelPng), "");
  ASSERT_EQ(SaveLevelPlot(profile, levelSvg), "");
  const QImage map(QString::fromStdString(mapPng));
  EXPECT_EQ(map.size(), TileMapPictureSize(profile));
  EXPECT_EQ(QImage(QString::fromStdString(levelPng)).size(), QSize(800, 500));
  for (const std::string& svg : {mapSvg, levelSvg}) {
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<svg")) << svg;
  }
  const std::string refused = (folder / "map.gif").string();
  EXPECT_NE(SaveTileMap(profile, refused).find("\"" + refused + "\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(refused));
}

// Every tick's label is its value: a step of 2.5 is labelled 2.5, 5.0, 7.5,
// never 3, 5, 8.
TEST(PlotAxes, TickLabelsWriteEveryMultipleOfTheStepExactly) {
  const struct {
    double step;
    int decimals;
  } cases[] = {{1, 0}, {2, 0}, {2.5, 1}, {5, 0}, {25, 0}, {250, 0}, {0.5, 1}, {0.25, 2}, {0.2, 1}, {0.05, 2}, {0.025, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(DecimalsForStep(c.step), c.decimals);
  }
  // Steps as the plots choose them: the labels of ticks in a row all differ.
  for (double range : {0.07, 0.9, 3.0, 17.0, 19.5, 460.0}) {
    for (int ticks = 2; ticks <= 12; ++ticks) {
      const double step = NiceStep(range, ticks, false);
      for (int i = 0; i < 8; ++i) {
        EXPECT_NE(QString::number(i * step, 'f', DecimalsForStep(step)),
                  QString::number((i + 1) * step, 'f', DecimalsForStep(step)))
            << range << " in " << ticks << " ticks of " << step;
      }
    }
  }
}

}  // namespace

// SaveProfilePlot in a program without windows or a Qt application, as the
// command line calls it: PNG and SVG of the requested size, both directions
// drawn, the message of a profile without numbers, and errors naming the file.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "ProfilePlot.h"
#include "SvgText.h"
#include "TempFolder.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

// Read before main: whether anything made a Qt application before the tests.
const bool applicationBeforeTests = QCoreApplication::instance() != nullptr;

// A measured profile whose directions differ: Tate's grain about 4 pixels,
// Yoko's about 2.
TNoiseProfile GrainyProfile(int lags) {
  // At lag 1 the ratios are 1 - exp(-1 / 1.4), about 0.51, and 1 - exp(-1 / 0.7), about 0.76, so
  // the two curves stay apart and each colour can be counted on its own.
  TNoiseProfile profile;
  profile.measured = true;
  profile.message = "Success!!";
  profile.imagePath = "/scans/grainy scan.bmp";
  profile.width = 400;
  profile.height = 300;
  profile.overallDeviation = 12.5;
  std::vector<double> vertical, horizontal;
  for (int lag = 1; lag <= lags; ++lag) {
    const double tate = 1 - std::exp(-lag / 1.4), yoko = 1 - std::exp(-lag / 0.7);
    // Each direction's deviation is its ratio times the overall 12.5, so at lag 1 about 6.4
    // against 9.5.
    profile.lags.push_back({lag, {300 * (400 - lag), 12.5 * tate, tate}, {400 * (300 - lag), 12.5 * yoko, yoko}});
    vertical.push_back(tate);
    horizontal.push_back(yoko);
  }
  profile.grainVertical = GrainLengthOf(vertical);
  profile.grainHorizontal = GrainLengthOf(horizontal);
  return profile;
}

// Only the path and the message are set; everything else keeps its default, with no lags to draw.
TNoiseProfile FailedProfile() {
  TNoiseProfile profile;
  profile.imagePath = "/scans/broken.bmp";
  profile.message = "Error：bmp file ではありません。";
  return profile;
}

// The mask drops the alpha byte, so an opaque 0xFFRRGGBB pixel matches a plain 0xRRGGBB. The match
// is exact: edge pixels blended with the background are not counted.
int PixelsOfColour(const QImage& image, std::uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == rgb;
  }
  return count;
}

// Counts ink of any colour, frame and text included, to tell a picture without curves from a blank
// one.
int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  }
  return count;
}

// GoogleTest builds a new fixture object for each test, so each one constructs its own folder_.
class ProfilePlotFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (folder_.Path() / name).string(); }

  TTempFolder folder_;
};

// The premise is the value read before main, not the current instance, so it holds even when
// another test has already saved a plot. The cast yields null both for no application and for a
// plain QCoreApplication.
TEST_F(ProfilePlotFileTest, MakesItsOwnOffscreenApplicationWhenThereIsNone) {
  ASSERT_FALSE(applicationBeforeTests);
  ASSERT_EQ(SaveProfilePlot(GrainyProfile(64), PathOf("plot.png")), "");
  EXPECT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
}

TEST_F(ProfilePlotFileTest, PngHasTheRequestedSizeAndBothDirections) {
  for (const QSize size : {QSize(800, 500), QSize(320, 200), QSize(1600, 1000)}) {
    // Each size reuses the same path, so a save must also replace the earlier picture or the size
    // check fails.
    const std::string path = PathOf("plot.png");
    ASSERT_EQ(SaveProfilePlot(GrainyProfile(64), path, size.width(), size.height()), "");
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), size);
    EXPECT_GT(PixelsOfColour(image, kTateColour), 50) << size.width();
    EXPECT_GT(PixelsOfColour(image, kYokoColour), 50) << size.width();
  }
}

TEST_F(ProfilePlotFileTest, SvgIsXmlWithTheTitleAndLegend) {
  // The upper-case ending must still choose SVG, since SvgText fails the test on anything but XML.
  const std::string path = PathOf("plot.SVG");
  ASSERT_EQ(SaveProfilePlot(GrainyProfile(10), path), "");
  const QString text = SvgText(path);
  EXPECT_TRUE(text.contains("grainy scan.bmp")) << text.toStdString();
  EXPECT_TRUE(text.contains("SD = 12.50000"));
  EXPECT_TRUE(text.contains("Tate (vertical), grain "));
  EXPECT_TRUE(text.contains("Yoko (horizontal), grain "));
}

// Without numbers the plot keeps its frame and shows why there are none.
TEST_F(ProfilePlotFileTest, ProfileWithoutNumbersShowsItsMessage) {
  // With zero lags the loop adds nothing, yet measured stays true, unlike in FailedProfile.
  TNoiseProfile noNoise = GrainyProfile(0);
  noNoise.noNoise = true;
  noNoise.message = "This image has no noise.";
  noNoise.overallDeviation = 0;
  for (const TNoiseProfile& profile : {FailedProfile(), noNoise}) {
    ASSERT_EQ(SaveProfilePlot(profile, PathOf("plot.svg")), "");
    // The whole message is searched for, which works for the mixed Japanese and Latin one because
    // SvgText joins the runs without a separator.
    EXPECT_TRUE(SvgText(PathOf("plot.svg")).contains(QString::fromStdString(profile.message)));
    ASSERT_EQ(SaveProfilePlot(profile, PathOf("plot.png")), "");
    const QImage image(QString::fromStdString(PathOf("plot.png")));
    EXPECT_EQ(PixelsOfColour(image, kTateColour), 0);
    EXPECT_EQ(PixelsOfColour(image, kYokoColour), 0);
    EXPECT_GT(NonWhitePixels(image), 1000);
  }
}

// An unreached grain is named as such, with the last lag.
TEST_F(ProfilePlotFileTest, UnreachedGrainSaysBeyondTheLastLag) {
  // After three lags the vertical ratio is only 1 - exp(-3 / 1.4), about 0.88. The assertion makes
  // sure this counts as unreached before the label is checked.
  TNoiseProfile profile = GrainyProfile(3);
  ASSERT_FALSE(profile.grainVertical->reached);
  ASSERT_EQ(SaveProfilePlot(profile, PathOf("plot.svg")), "");
  EXPECT_TRUE(SvgText(PathOf("plot.svg")).contains("Tate (vertical), grain > 3 px"));
}

// The cases cover an unknown ending, no ending, a missing folder, a file used as a folder, a zero
// width and an excessive height.
TEST_F(ProfilePlotFileTest, RefusalsNameTheFileAndWriteNothing) {
  struct TCase {
    std::string path;
    int width, height;
  };
  const TCase cases[] = {
      {PathOf("plot.gif"), 800, 500},
      {PathOf("no ending"), 800, 500},
      {PathOf("missing folder/plot.png"), 800, 500},
      {PathOf("plot.png") + "/inside a file.svg", 800, 500},
      {PathOf("empty.png"), 0, 500},
      {PathOf("huge.png"), 800, 100000},
  };
  // This file must exist first, so that the path leading inside it runs through a regular file and
  // not just another missing folder.
  ASSERT_EQ(SaveProfilePlot(GrainyProfile(10), PathOf("plot.png")), "");
  for (const TCase& c : cases) {
    const std::string error = SaveProfilePlot(GrainyProfile(10), c.path, c.width, c.height);
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(c.path)) << c.path;
  }
}

}  // namespace

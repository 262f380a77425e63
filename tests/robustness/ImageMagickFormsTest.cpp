// Palette bitmaps and TIFF forms as ImageMagick writes them, through
// mottlex-cli: each is measured as ImageMagick itself displays it, that is
// exactly as the picture ImageMagick decodes from it and writes out again as
// a plain PNG (or PBM): the same printed lines and the same result file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "PngWriter.h"
#include "RunExpectations.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;
using testing::TTempFolder;

const char kConvert[] = "/usr/bin/convert";

// Runs ImageMagick's convert with `arguments` in `folder`, its output
// discarded; true when it succeeded.
bool Convert(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Kept in memory and dropped with the process: no file, no device.
    const int quiet = ::memfd_create("discarded output", 0);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(kConvert)};
    for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(kConvert, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 64 x 48, top row first: blotches and grain on 40 gray levels, few enough
// for a palette of the levels used.
std::vector<std::uint8_t> PicturePng() {
  std::mt19937 random(3);
  return EncodePng(GrayPng(64, 48, TPngColour::Gray, 8, [&](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint16_t>(6 * (((r / 6 + c / 5) % 3) * 10 + random() % 10));
  }));
}

struct TMeasured {
  TCliRun run;
  std::string resultFile;
};

TMeasured Measure(const fs::path& folder, const std::vector<std::string>& arguments) {
  fs::remove(folder / "resultSD.csv");
  TMeasured measured{RunCliWith(arguments, folder), ""};
  measured.resultFile = ReadResultFile(folder);
  return measured;
}

class ImageMagickForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kConvert)) << "ImageMagick (Debian package imagemagick) is needed: scripts/install-deps.sh";
    testing::WriteAllBytes(folder / "picture.png", PicturePng());
  }

  // Writes `file` with `write` (convert picture.png WRITE... file), and the
  // picture ImageMagick displays from it with `display` (convert file
  // DISPLAY... reference); both measure alike, with `region` when given.
  void ExpectMeasuredAsDisplayed(const std::string& file, const std::vector<std::string>& write,
                                 const std::string& reference, const std::vector<std::string>& display = {},
                                 const std::string& region = "") {
    SCOPED_TRACE(file);
    std::vector<std::string> writing{"picture.png"};
    writing.insert(writing.end(), write.begin(), write.end());
    writing.push_back(file);
    ASSERT_TRUE(Convert(folder.Path(), writing));
    std::vector<std::string> displaying{file};
    displaying.insert(displaying.end(), display.begin(), display.end());
    displaying.push_back(reference);
    ASSERT_TRUE(Convert(folder.Path(), displaying));
    auto arguments = [&](const std::string& name) {
      return region.empty() ? std::vector<std::string>{name} : std::vector<std::string>{"--region", region, name};
    };
    const TMeasured expected = Measure(folder.Path(), arguments(reference));
    ASSERT_EQ(expected.run.exitStatus, kExitMeasured) << expected.run.standardOutput;
    const TMeasured measured = Measure(folder.Path(), arguments(file));
    EXPECT_EQ(measured.run.exitStatus, kExitMeasured);
    EXPECT_EQ(measured.run.standardOutput, expected.run.standardOutput);
    EXPECT_EQ(measured.resultFile, expected.resultFile);
  }

  TTempFolder folder;
};

TEST_F(ImageMagickForms, PaletteBitmapsAreMeasuredAsDisplayed) {
  // ImageMagick writes the levels a picture uses as a compact palette.
  ExpectMeasuredAsDisplayed("rle8.bmp", {"-type", "Palette"}, "rle8.png");
  ExpectMeasuredAsDisplayed("plain.bmp", {"-type", "Palette", "-compress", "None"}, "plain.png");
  ExpectMeasuredAsDisplayed("version3.bmp", {"-type", "Palette", "-define", "bmp:format=bmp3"}, "version3.png");
}

TEST_F(ImageMagickForms, TiffFormsAreMeasuredAsDisplayed) {
  ExpectMeasuredAsDisplayed("palette.tif", {"-type", "Palette"}, "palette.png");
  // A bilevel document in fax compression: stored 1 is black, as in a PBM.
  ExpectMeasuredAsDisplayed("fax.tif", {"-monochrome", "-compress", "Group4"}, "fax.pbm");
  ExpectMeasuredAsDisplayed("lzw-bilevel.tif", {"-monochrome", "-depth", "1", "-compress", "LZW"}, "lzw-bilevel.pbm");
  ExpectMeasuredAsDisplayed("alpha.tif", {"-alpha", "on"}, "alpha.png", {"-alpha", "off"});
  ExpectMeasuredAsDisplayed("planes.tif", {"-type", "TrueColor", "-interlace", "Plane"}, "planes.png");
}

// 32-bit bitmaps with an alpha channel (a version 5 header with an alpha
// mask): opaque, measured as displayed; one pixel half transparent, refused
// as the same picture as PNG or TIFF is.
TEST_F(ImageMagickForms, BitmapsWithAnAlphaChannelAreMeasuredOnlyWhenOpaque) {
  const std::vector<std::string> alpha = {"-alpha", "set", "-type", "TrueColorAlpha"};
  ExpectMeasuredAsDisplayed("opaque.bmp", alpha, "opaque.png", {"-alpha", "off"});

  const std::vector<std::string> translucent = {"picture.png", "-alpha", "set", "-channel", "A", "-fx",
                                                "i==5&&j==5?0.5:1", "+channel"};
  for (const std::string file : {"semi.bmp", "semi.png", "semi.tif"}) {
    SCOPED_TRACE(file);
    std::vector<std::string> writing = translucent;
    writing.insert(writing.end(), {"-type", "TrueColorAlpha", file});
    ASSERT_TRUE(Convert(folder.Path(), writing));
    testing::WriteAllText(folder / "resultSD.csv", kEarlierResult);
    const TCliRun run = RunCliWith({file}, folder.Path());
    EXPECT_EQ(run.exitStatus, kExitFailed);
    EXPECT_EQ(run.LogLines(), LogOf({Message::kTransparent}));
    EXPECT_EQ(ReadResultFile(folder.Path()), kEarlierResult);
  }
}

// ImageMagick only sets the tag; -auto-orient turns the pixels as displayed.
TEST_F(ImageMagickForms, EveryOrientationIsMeasuredAsDisplayedAlsoInARegion) {
  for (const std::string orientation :
       {"TopLeft", "TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom", "LeftBottom"}) {
    SCOPED_TRACE(orientation);
    const std::string file = orientation + ".tif";
    ExpectMeasuredAsDisplayed(file, {"-orient", orientation}, orientation + ".png", {"-auto-orient"});
    ExpectMeasuredAsDisplayed(file, {"-orient", orientation}, orientation + ".png", {"-auto-orient"}, "5,9,31,17");
  }
}

}  // namespace
}  // namespace mottlex::robustness

// --region through mottlex-cli: a region measures exactly as a file holding
// only that rectangle, in every row order and sample depth, in a single run
// (whose log names the region) and in a table; regions that do not fit are
// refused with the run's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RunExpectations.h"
#include "TempFolder.h"
#include "TiffWriter.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::TTempFolder;

// The status of a single run whose region is refused; a table run with the same region ends with
// kExitFailed instead.
constexpr int kExitUsage = 2;
// Width and height differ, so exchanged axes show up, and 47 is not a multiple of four, so bitmap
// rows carry padding.
constexpr int kWidth = 47;
constexpr int kHeight = 36;

// A rectangle off every edge, wider than high.
constexpr int kX = 6;
// The margins all differ: 6 columns on the left, 18 on the right, 9 rows above and 13 below. A
// region counted from the wrong edge therefore covers other pixels.
constexpr int kY = 9;
constexpr int kRegionWidth = 23;
// Both sides stay above the 11 pixels that a region needs at least.
constexpr int kRegionHeight = 14;
// The same rectangle as x, y, width, height; it has to be changed together with the four constants
// above.
const std::string kRegion = "6,9,23,14";

// A picture as displayed, top row first, with samples up to `maxValue`, in
// which every row and column differs.
struct TPicture {
  // `samples` holds width * height values, row after row.
  int width;
  int height;
  std::vector<std::uint16_t> samples;
  // Row first, then column, without a bounds check: At(1, 2) in a picture 47 wide reads sample 49.
  std::uint16_t At(int r, int c) const { return samples[r * width + c]; }
};

TPicture NoisyPicture(std::uint16_t maxValue) {
  // A fixed seed, so calls with the same `maxValue` return the same picture.
  std::mt19937 random(21);
  TPicture picture{kWidth, kHeight, std::vector<std::uint16_t>(kWidth * kHeight)};
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      // The sum cannot exceed `maxValue`: for 255 the blotch is at most 2 * 63 = 126 and the noise
      // at most 126, together 252; for 65535 the sum reaches at most 65532.
      const unsigned blotch = ((r / 4 + c / 3) % 3) * (maxValue / 4u);
      picture.samples[r * kWidth + c] = static_cast<std::uint16_t>(blotch + random() % (maxValue / 2u));
    }
  }
  return picture;
}

TPicture Cropped(const TPicture& picture) {
  TPicture crop{kRegionWidth, kRegionHeight, {}};
  for (int r = 0; r < kRegionHeight; ++r) {
    // Appending row by row keeps the order At relies on. The first sample taken is row 9, column
    // 6, which is sample 429 of the picture.
    for (int c = 0; c < kRegionWidth; ++c) crop.samples.push_back(picture.At(kY + r, kX + c));
  }
  return crop;
}

Bytes Bitmap(const TPicture& picture, bool topDown) {
  // Bitmap recipes hold the bottom line first, whatever order the file gets.
  TBitmapRecipe recipe = GrayBitmap(picture.width, picture.height, [&](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint8_t>(picture.At(picture.height - 1 - r, c));
  });
  recipe.topDown = topDown;
  return EncodeBitmap(recipe);
}

// Written with 8 bits per sample, so this too is only for pictures with levels up to 255.
Bytes Png(const TPicture& picture) {
  return EncodePng(GrayPng(picture.width, picture.height, TPngColour::Gray, 8,
                           [&](std::int32_t r, std::int32_t c) { return picture.At(r, c); }));
}

Bytes Tiff16(const TPicture& picture) {
  TTiffRecipe recipe = NoisyGrayTiff(picture.width, picture.height, 16);
  // Replaces all the samples the recipe came with and keeps its other settings; the sizes agree
  // because the recipe was made for this picture's width and height.
  recipe.samples.assign(picture.samples.begin(), picture.samples.end());
  return EncodeTiff(recipe);
}

Bytes Pgm16(const TPicture& picture) {
  TPnmRecipe recipe;
  recipe.width = picture.width;
  recipe.height = picture.height;
  // A maximum above 255 makes PNM store two bytes per sample.
  recipe.maxval = 65535;
  recipe.samples = picture.samples;
  return EncodePnm(recipe);
}

// `maxValue` has to suit `encode`: 255 for the 8-bit writers, 65535 for the 16-bit ones.
struct TForm {
  const char* file;
  std::uint16_t maxValue;
  std::function<Bytes(const TPicture&)> encode;
};

const TForm kForms[] = {
    {"bottom-up.bmp", 255, [](const TPicture& p) { return Bitmap(p, false); }},
    {"top-down.bmp", 255, [](const TPicture& p) { return Bitmap(p, true); }},
    {"gray.png", 255, Png},
    {"deep.tif", 65535, Tiff16},
    {"deep.pgm", 65535, Pgm16},
};

// The whole picture and the crop get the same file name in separate folders, so that the outputs
// can be compared as they are and neither run overwrites the other's result file.
TEST(Region, MeasuresAsTheCroppedFileInEveryForm) {
  for (const TForm& form : kForms) {
    SCOPED_TRACE(form.file);
    TTempFolder whole;
    TTempFolder crop;
    const TPicture picture = NoisyPicture(form.maxValue);
    ASSERT_TRUE(WriteBytes(whole / form.file, form.encode(picture)));
    ASSERT_TRUE(WriteBytes(crop / form.file, form.encode(Cropped(picture))));

    const TCliRun cropRun = RunCliWith({form.file}, crop.Path());
    const TCliRun regionRun = RunCliWith({"--region", kRegion, form.file}, whole.Path());
    ASSERT_EQ(cropRun.exitStatus, kExitMeasured) << cropRun.standardOutput;
    EXPECT_EQ(regionRun.exitStatus, kExitMeasured);
    // The same output, and one line naming the region after the first.
    std::string expectedOutput = cropRun.standardOutput;
    // Position find + 1 is the start of the second line.
    expectedOutput.insert(expectedOutput.find('\n') + 1, "Region: " + kRegion + "\n");
    EXPECT_EQ(regionRun.standardOutput, expectedOutput);
    const std::string expected = ReadResultFile(crop.Path());
    // Equals the region's width, not its height of 14, and also keeps two empty results from
    // passing as equal.
    EXPECT_EQ(ResultLineCount(expected), 23);
    EXPECT_EQ(ReadResultFile(whole.Path()), expected);

    // In a table, with the result file of each image.
    fs::create_directory(whole / "each");
    // Left by the single run above; it has to go, or the check below could not tell that the table
    // run writes no such file.
    fs::remove(whole / "resultSD.csv");
    const TCliRun table = RunCliWith({"--table", "--region", kRegion, "--each", "each", form.file}, whole.Path());
    EXPECT_EQ(table.exitStatus, kExitMeasured) << table.standardError;
    EXPECT_FALSE(fs::exists(whole / "resultSD.csv"));
    // The file for each image is named after the whole input name, extension included, such as
    // gray.png.csv.
    const std::vector<unsigned char> each = testing::ReadAllBytes(whole / "each" / (std::string(form.file) + ".csv"));
    EXPECT_EQ(std::string(each.begin(), each.end()), expected);
    EXPECT_NE(table.standardOutput.find(std::string(form.file) + ",measured,23,14,"), std::string::npos)
        << table.standardOutput;
  }
}

// Where displayed pixel (y, x) of a TIFF whose Orientation is `orientation`
// is stored, in a file `storedWidth` x `storedHeight`: {row, column}.
std::pair<int, int> StoredPosition(int orientation, int y, int x, int storedWidth, int storedHeight) {
  // These are the stored sizes. For orientations 5 to 8 the axes are exchanged, so x runs up to h
  // - 1 and y up to w - 1.
  const int w = storedWidth;
  const int h = storedHeight;
  // Orientations 2 to 4 only mirror rows or columns, 5 to 8 also exchange them, and 1 takes the
  // default. With orientation 6 a displayed picture of 47 x 36 is stored 36 wide and 47 high, and
  // its top left pixel lies in row 46, column 0.
  switch (orientation) {
    case 2: return {y, w - 1 - x};
    case 3: return {h - 1 - y, w - 1 - x};
    case 4: return {h - 1 - y, x};
    case 5: return {x, y};
    case 6: return {h - 1 - x, y};
    case 7: return {h - 1 - x, w - 1 - y};
    case 8: return {x, w - 1 - y};
    default: return {y, x};
  }
}

// The TIFF whose picture, displayed as `orientation` says, is `picture`.
Bytes OrientedTiff(const TPicture& picture, int orientation) {
  const bool swapped = orientation >= 5;
  const int storedWidth = swapped ? picture.height : picture.width;
  const int storedHeight = swapped ? picture.width : picture.height;
  TTiffRecipe recipe = NoisyGrayTiff(storedWidth, storedHeight, 8);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto [row, column] = StoredPosition(orientation, y, x, storedWidth, storedHeight);
      // Each displayed pixel has its own stored place, so the loops overwrite every sample
      // NoisyGrayTiff put there.
      recipe.samples[static_cast<std::size_t>(row) * storedWidth + column] = picture.At(y, x);
    }
  }
  recipe.orientation = static_cast<std::uint16_t>(orientation);
  return EncodeTiff(recipe);
}

// Every orientation measures as the same picture written upright: whole,
// with "Tate" vertical on the screen, and in a region placed on the screen.
TEST(Region, EveryTiffOrientationMeasuresAsTheUprightPicture) {
  const TPicture picture = NoisyPicture(255);
  TTempFolder upright;
  ASSERT_TRUE(WriteBytes(upright / "picture.png", Png(picture)));
  ASSERT_TRUE(WriteBytes(upright / "crop.png", Png(Cropped(picture))));
  const TCliRun whole = RunCliWith({"picture.png"}, upright.Path());
  // Must be read before the next run, which writes its result file in the same folder.
  const std::string wholeResult = ReadResultFile(upright.Path());
  const TCliRun crop = RunCliWith({"crop.png"}, upright.Path());
  const std::string cropResult = ReadResultFile(upright.Path());
  ASSERT_EQ(whole.exitStatus, kExitMeasured);
  ASSERT_EQ(crop.exitStatus, kExitMeasured);
  // If the two results were equal, a run that ignored the region would go unnoticed below.
  ASSERT_NE(wholeResult, cropResult);
  std::string cropOutputWithRegion = crop.standardOutput;
  cropOutputWithRegion.insert(cropOutputWithRegion.find('\n') + 1, "Region: " + kRegion + "\n");

  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    TTempFolder folder;
    ASSERT_TRUE(WriteBytes(folder / "turned.tif", OrientedTiff(picture, orientation)));
    const TCliRun turned = RunCliWith({"turned.tif"}, folder.Path());
    EXPECT_EQ(turned.standardOutput, whole.standardOutput);
    EXPECT_EQ(ReadResultFile(folder.Path()), wholeResult);
    // The same region string serves all eight orientations, since it counts in displayed pixels.
    // With orientation 6 its top left pixel, x 6 and y 9, is stored in row 40, column 9.
    const TCliRun region = RunCliWith({"--region", kRegion, "turned.tif"}, folder.Path());
    EXPECT_EQ(region.standardOutput, cropOutputWithRegion);
    EXPECT_EQ(ReadResultFile(folder.Path()), cropResult);
  }
}

TEST(Region, ARegionThatDoesNotFitIsRefusedWithTheRunsMessage) {
  TTempFolder folder;
  ASSERT_TRUE(WriteBytes(folder / "picture.bmp", Bitmap(NoisyPicture(255), false)));
  const std::string outside = "Error：指定した領域が画像からはみ出しています。";
  const std::string tooSmall =
      "Error：指定した領域が小さすぎます。11 x 11 ピクセル以上を指定してください。";
  // The accepted cases touch the far edges exactly: 36 + 11 = 47 and 25 + 11 = 36. The next two go
  // one pixel too far, with 37 + 11 = 48 and 26 + 11 = 37. The nine-digit numbers fit in 32 bits,
  // but their product does not. An empty region at the corner 47,36 does not pass the edge and is
  // reported as too small.
  const struct {
    const char* region;
    std::string message;  // empty: measured
  } cases[] = {
      {"0,0,47,36", ""},
      {"36,25,11,11", ""},
      {"37,0,11,20", outside},
      {"0,26,20,11", outside},
      {"0,0,999999999,999999999", outside},
      {"999999999,0,20,20", outside},
      {"47,36,0,0", tooSmall},
      {"0,0,10,36", tooSmall},
      {"0,0,47,10", tooSmall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region);
    const TCliRun single = RunCliWith({"--region", c.region, "picture.bmp"}, folder.Path());
    const TCliRun table = RunCliWith({"--table", "--region", c.region, "picture.bmp"}, folder.Path());
    if (c.message.empty()) {
      EXPECT_EQ(single.exitStatus, kExitMeasured);
      EXPECT_EQ(table.exitStatus, kExitMeasured);
      continue;
    }
    EXPECT_EQ(single.exitStatus, kExitUsage);
    // The region is still named in the log before the refusal, and nothing else is logged.
    EXPECT_EQ(single.LogLines(), LogOf({"Region: " + std::string(c.region), c.message}));
    EXPECT_EQ(single.Fields().at("Image Size X"), "47");  // the image's size: what the region missed
    EXPECT_EQ(table.exitStatus, kExitFailed);
    // The line breaks at both ends make this match a complete row that is not the first line. The
    // region is in quotes because it contains commas, and the columns for measured values stay
    // empty.
    EXPECT_NE(table.standardOutput.find("\npicture.bmp," + c.message + ",47,36,,\"" + c.region + "\"" +
                                        std::string(23, ',') + "\n"),
              std::string::npos)
        << table.standardOutput;
    // Compared as a whole, so the refusal is reported exactly once, with the file's name in front.
    EXPECT_EQ(table.standardError, "mottlex-cli: picture.bmp: " + c.message + "\n");
  }
}

}  // namespace
}  // namespace mottlex::robustness

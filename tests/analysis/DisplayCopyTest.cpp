// The window's picture of an image: how far it is reduced, that each of its
// pixels is the mean of its block whatever order the rows come in, the
// stretch of samples past 8 bits, and the copy a run hands back.
#include "image/DisplayCopy.h"

#include <gtest/gtest.h>

#include <functional>

#include "Fixtures.h"
#include "PngWriter.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TRecordingReporter;
using testing::TScratchDirectory;
using TSampleAt = std::function<std::uint16_t(std::int32_t row, std::int32_t column)>;

// Rows of value(row, column), row counted from the top, delivered top first
// or bottom first.
class TComputedRows final : public TRowReader {
 public:
  TComputedRows(std::int32_t width, std::int32_t height, bool bottomUp, TSampleAt value) : value_(std::move(value)) {
    info_.width = width;
    info_.height = height;
    info_.bitsPerSample = 16;
    info_.maxValue = 65535;
    info_.bottomUp = bottomUp;
  }
  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    const std::int32_t row = info_.bottomUp ? info_.height - 1 - read_ : read_;
    ++read_;
    for (std::int32_t c = 0; c < info_.width; ++c) samples[c] = value_(row, c);
    return {};
  }

 private:
  TImageInfo info_;
  TSampleAt value_;
  std::int32_t read_ = 0;
};

std::shared_ptr<const TDisplayCopy> CopyOf(std::int32_t width, std::int32_t height, bool bottomUp,
                                           const TSampleAt& value) {
  std::shared_ptr<const TDisplayCopy> copy;
  const std::unique_ptr<TRowObserver> observer = DisplayCopyObserver(copy);
  auto rows = ObservedRows(std::make_unique<TComputedRows>(width, height, bottomUp, value), {observer.get()});
  std::vector<std::uint16_t> row(static_cast<std::size_t>(width));
  for (std::int32_t r = 0; r < height; ++r) EXPECT_FALSE(rows->ReadRow(row.data()));
  return copy;
}

TEST(DisplayFactor, BringsTheLongerSideToAtMost4096) {
  EXPECT_EQ(DisplayFactor(11, 11), 1);
  EXPECT_EQ(DisplayFactor(4096, 20), 1);
  EXPECT_EQ(DisplayFactor(20, 4097), 2);
  EXPECT_EQ(DisplayFactor(10000, 10000), 3);
  EXPECT_EQ(DisplayFactor(65535, 11), 16);
}

// 8195 columns: factor 3, 2732 blocks, the last one 2 columns wide; 13 rows:
// 5 block rows, the last one a single row.
TEST(DisplayCopy, EachPixelIsTheRoundedMeanOfItsBlockInEitherRowOrder) {
  const std::int32_t width = 8195, height = 13;
  const TSampleAt value = [](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint16_t>((std::uint32_t(r) * 7919u + std::uint32_t(c) * 104729u) % 65536u);
  };
  for (bool bottomUp : {false, true}) {
    SCOPED_TRACE(bottomUp ? "bottom up" : "top down");
    const auto copy = CopyOf(width, height, bottomUp, value);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->factor, 3);
    EXPECT_EQ(copy->width, 2732);
    EXPECT_EQ(copy->height, 5);
    ASSERT_EQ(copy->samples.size(), std::size_t{2732 * 5});
    for (std::int32_t by = 0; by < copy->height; ++by) {
      for (std::int32_t bx = 0; bx < copy->width; ++bx) {
        std::uint64_t sum = 0, count = 0;
        for (std::int32_t r = by * 3; r < std::min(by * 3 + 3, height); ++r) {
          for (std::int32_t c = bx * 3; c < std::min(bx * 3 + 3, width); ++c, ++count) sum += value(r, c);
        }
        const auto mean = static_cast<std::uint16_t>((2 * sum + count) / (2 * count));
        ASSERT_EQ(copy->samples[std::size_t(by) * copy->width + bx], mean) << bx << "," << by;
      }
    }
    const TDisplayBlock corner = copy->BlockAt(8194, 12);
    EXPECT_EQ(corner.x, 8193);
    EXPECT_EQ(corner.y, 12);
    EXPECT_EQ(corner.width, 2);
    EXPECT_EQ(corner.height, 1);
    EXPECT_EQ(corner.value, copy->samples.back());
  }
}

TEST(DisplayCopy, KeepsEverySampleOfAnImageUpTo4096AndItsExtremes) {
  const TSampleAt value = [](std::int32_t r, std::int32_t c) { return static_cast<std::uint16_t>(1000 + r * 50 + c); };
  const auto copy = CopyOf(40, 30, true, value);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->factor, 1);
  EXPECT_EQ(copy->lowest, 1000);
  EXPECT_EQ(copy->highest, 1000 + 29 * 50 + 39);
  const TDisplayBlock pixel = copy->BlockAt(7, 5);
  EXPECT_EQ(pixel.x, 7);
  EXPECT_EQ(pixel.width, 1);
  EXPECT_EQ(pixel.value, value(5, 7));
}

TEST(DisplayLevel, ShowsEightBitsAsStoredAndStretchesOthersFromLowestToHighest) {
  TDisplayCopy eight;
  eight.bitsPerSample = 8;
  eight.lowest = 100;
  eight.highest = 120;
  EXPECT_EQ(DisplayLevel(eight, 0), 0);
  EXPECT_EQ(DisplayLevel(eight, 110), 110);
  EXPECT_EQ(DisplayLevel(eight, 255), 255);

  TDisplayCopy sixteen;
  sixteen.bitsPerSample = 16;
  sixteen.maxValue = 65535;
  sixteen.lowest = 40000;
  sixteen.highest = 40510;  // 510 = 2 x 255: every second value a level
  EXPECT_EQ(DisplayLevel(sixteen, 40000), 0);
  EXPECT_EQ(DisplayLevel(sixteen, 40002), 1);
  EXPECT_EQ(DisplayLevel(sixteen, 40001), 1);  // 0.5 rounds away from zero
  EXPECT_EQ(DisplayLevel(sixteen, 40255), 128);
  EXPECT_EQ(DisplayLevel(sixteen, 40510), 255);

  TDisplayCopy flat = sixteen;
  flat.lowest = flat.highest = 65535;
  EXPECT_EQ(DisplayLevel(flat, 65535), 255);
  flat.bitsPerSample = 4;
  flat.maxValue = 15;
  flat.lowest = flat.highest = 5;
  EXPECT_EQ(DisplayLevel(flat, 5), 85);
}

// A run asked for the copy hands it back in the profile, top row first for a
// bottom-up bitmap in the program's store as for a PNG read row by row; the
// reporter hears exactly what it hears without it.
TEST(DisplayCopy, ComesBackFromARunThatAsksForIt) {
  TScratchDirectory folder;
  const TBitmapRecipe bitmap = NoisyBitmap(40, 30, 3);
  const TPngRecipe png = GrayPng(40, 30, TPngColour::Gray, 16, [](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint16_t>(30000 + (r * 131 + c * 71) % 2000);
  });
  struct TCase {
    const char* name;
    std::string path;
    std::function<std::uint16_t(std::int32_t, std::int32_t)> sampleAt;  // row from the top
  };
  const TCase cases[] = {
      {"bitmap", folder.WriteBitmap("in.bmp", bitmap),
       [&bitmap](std::int32_t r, std::int32_t c) { return bitmap.pixels[std::size_t(29 - r) * 40 + c]; }},
      {"16-bit PNG", folder.WriteFile("in.png", EncodePng(png)),
       [&png](std::int32_t r, std::int32_t c) { return png.samples[std::size_t(r) * 40 + c]; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingReporter plain, withCopy;
    TNoiseProfile profile;
    TRunOptions options;
    options.profile = &profile;
    RunAnalysis(c.path, plain, options);
    EXPECT_FALSE(profile.display);
    options.displayCopy = true;
    RunAnalysis(c.path, withCopy, options);
    EXPECT_EQ(withCopy.calls, plain.calls);
    ASSERT_TRUE(profile.display);
    const TDisplayCopy& copy = *profile.display;
    ASSERT_EQ(copy.width, 40);
    ASSERT_EQ(copy.height, 30);
    for (std::int32_t r = 0; r < 30; ++r) {
      for (std::int32_t col = 0; col < 40; ++col) ASSERT_EQ(copy.samples[std::size_t(r) * 40 + col], c.sampleAt(r, col));
    }
  }
}

}  // namespace
}  // namespace mottlex

// Loading real files into an image store, and converting the store.
#include "decode/ImageDecoder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ScratchDevices.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TScratchDirectory;

// The loader tests write bitmap files, load them into one store and then check the whole store,
// not just the image's part. SetUp fills the store with this value first, so a write outside the
// image shows up as a changed sample. A plain 8-bit file that fits must land in the store and come
// without a row reader. Larger, compressed or deeper files come with a reader instead, and neither
// they nor a failed load may change the store.
constexpr std::uint8_t kEarlierSample = 0x11;

class BitmapLoaderTest : public ::testing::Test {
 protected:
  // GoogleTest runs this before each test. Loops that load several images call it again, because
  // HoldsExactly expects the area around the current image to hold the fill value. No recipe here
  // is 77 x 66, so a size the loader did not set is noticed.
  void SetUp() override {
    std::memset(image->samples, kEarlierSample, sizeof image->samples);
    image->width = 77;
    image->height = 66;
  }

  // True when the width x height corner of the store holds the recipe's
  // samples and the rest of the store is as SetUp left it.
  ::testing::AssertionResult HoldsExactly(const TBitmapRecipe& recipe) const {
    for (int r = 0; r < kStoreSide; ++r) {
      for (int c = 0; c < kStoreSide; ++c) {
        const bool inside = r < recipe.height && c < recipe.width;
        // Recipe pixels are packed at the recipe's own width, while store rows have a fixed
        // length, so the two are indexed differently: in a 13 x 9 image, sample (2, 5) is pixel 2
        // * 13 + 5 = 31. Outside the corner the index is computed but not used.
        const std::size_t at = static_cast<std::size_t>(r) * recipe.width + c;
        const std::uint8_t expected = inside ? recipe.pixels[at] : kEarlierSample;
        if (image->samples[r][c] != expected) {
          return ::testing::AssertionFailure() << "sample (" << r << ", " << c << ") is " << int{image->samples[r][c]}
                                               << ", expected " << int{expected};
        }
      }
    }
    if (image->width != recipe.width || image->height != recipe.height) {
      return ::testing::AssertionFailure() << "size " << image->width << " x " << image->height;
    }
    return ::testing::AssertionSuccess();
  }

  // Holds only while both the samples and the size are still those of the last SetUp; a load that
  // changed the size alone would fail it.
  bool Untouched() const {
    auto fresh = std::make_unique<TGrayImage>();
    std::memset(fresh->samples, kEarlierSample, sizeof fresh->samples);
    return std::memcmp(fresh->samples, image->samples, sizeof image->samples) == 0 && image->width == 77 &&
           image->height == 66;
  }

  TScratchDirectory folder;
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

TEST_F(BitmapLoaderTest, AlignmentBytesNeverReachTheSamples) {
  // Bitmap rows are padded to a multiple of 4 bytes, so these widths cover 3, 2, 1 and 0 alignment
  // bytes.
  for (const std::int32_t width : {5, 6, 7, 8}) {
    SCOPED_TRACE(::testing::Message() << "width " << width);
    SetUp();
    const TBitmapRecipe recipe = NoisyBitmap(width, 3, width);  // alignment bytes are 0xEE
    const TLoadResult result = LoadGrayBitmap(folder.WriteBitmap("a.bmp", recipe), *image);
    EXPECT_EQ(result.outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(result.width, width);
    EXPECT_EQ(result.height, 3);
    EXPECT_EQ(result.rows, nullptr) << "held by the store";
    EXPECT_TRUE(HoldsExactly(recipe));
  }
}

TEST_F(BitmapLoaderTest, EveryHeaderFormStoresTheBottomLineFirst) {
  const TBitmapRecipe base = NoisyBitmap(13, 9, 7);
  struct {
    const char* name;
    bool topDown;
    std::uint32_t headerSize;
    std::uint32_t paletteEntries;
  } forms[] = {{"bottom-up", false, 40, 256}, {"top-down", true, 40, 256}, {"core header", false, 12, 256},
               {"108-byte header", false, 108, 256}, {"124-byte top-down", true, 124, 256},
               {"16-entry palette", false, 40, 16}, {"no palette", false, 40, 0}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    SetUp();
    TBitmapRecipe recipe = base;
    recipe.topDown = form.topDown;
    recipe.infoHeaderSize = form.headerSize;
    recipe.paletteEntries = form.paletteEntries;
    EXPECT_EQ(LoadGrayBitmap(folder.WriteBitmap("a.bmp", recipe), *image).outcome, TLoadOutcome::Loaded);
    // Compared with base, since the forms differ only in how the file is laid out. The top-down
    // files hold their lines in the opposite order, yet must give the same store rows.
    EXPECT_TRUE(HoldsExactly(base));
  }
}

TEST_F(BitmapLoaderTest, LargestImageLoadsWhole) {
  // 2000 is the longest side that still goes into the store; with 2001 in either direction the
  // load hands out a row reader instead.
  const TBitmapRecipe recipe = NoisyBitmap(2000, 2000, 3);
  const TLoadResult result = LoadGrayBitmap(folder.WriteBitmap("big.bmp", recipe), *image);
  EXPECT_EQ(result.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(result.rows, nullptr);
  EXPECT_TRUE(HoldsExactly(recipe));
}

TEST_F(BitmapLoaderTest, LastRowMayLackItsAlignmentBytes) {
  const TBitmapRecipe recipe = NoisyBitmap(5, 4);
  std::vector<std::uint8_t> bytes = EncodeBitmap(recipe);
  // Each 5-pixel row takes 8 bytes, so dropping 3 bytes ends the file right after the last sample.
  bytes.resize(bytes.size() - 3);
  EXPECT_EQ(LoadGrayBitmap(folder.WriteFile("a.bmp", bytes), *image).outcome, TLoadOutcome::Loaded);
  EXPECT_TRUE(HoldsExactly(recipe));
}

TEST_F(BitmapLoaderTest, EveryFailureLeavesTheStoreUntouched) {
  const std::vector<std::uint8_t> good = EncodeBitmap(NoisyBitmap(100, 20));
  // The good file has 1078 bytes of headers and palette, then 20 rows of 100 bytes without
  // padding. Keeping 1078 + 50 bytes leaves half of the first row, and dropping 10 leaves 90 bytes
  // of the last.
  auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
  // Overwrites four bytes in little-endian order: 2001 becomes D1 07 00 00. With a 40-byte info
  // header the width is at offset 18 and the height at 22. The bytes are taken by value, so the
  // source stays whole and calls can be nested to patch both fields.
  auto patched = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  const std::vector<std::uint8_t> small = EncodeBitmap(NoisyBitmap(10, 10));
  TBitmapRecipe rgb = NoisyBitmap(10, 10);
  rgb.bitsPerPixel = 16;
  TBitmapRecipe rle4 = NoisyBitmap(10, 10);
  rle4.compression = 2;
  TBitmapRecipe topDownRle = NoisyBitmap(10, 10);
  topDownRle.compression = 1;
  topDownRle.topDown = true;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    TLoadOutcome outcome;
    // Whether the result must still report a size. A width of 65536 is refused without one, but a
    // height of 65536 is refused with it. 65535 passes both side limits, and 65535 x 65535 then
    // fails on the number of pixels.
    bool sizeRead;
  } cases[] = {
      {"text file", {'h', 'e', 'l', 'l', 'o'}, TLoadOutcome::NotBitmap, false},
      {"cut in the headers", cut(40), TLoadOutcome::InputTruncated, false},
      {"cut in the last row", cut(good.size() - 10), TLoadOutcome::InputTruncated, true},
      {"cut in the first row", cut(1078 + 50), TLoadOutcome::InputTruncated, true},
      {"streamed width, rows missing", patched(small, 18, 2001), TLoadOutcome::InputTruncated, true},
      {"too wide", patched(small, 18, 65536), TLoadOutcome::WidthTooLarge, false},
      {"too high", patched(small, 22, 65536), TLoadOutcome::HeightTooLarge, true},
      {"too many pixels", patched(patched(small, 18, 65535), 22, 65535), TLoadOutcome::TooManyPixels, true},
      {"16 bits", EncodeBitmap(rgb), TLoadOutcome::NotEightBit, true},
      {"RLE4 on 8 bits", EncodeBitmap(rle4), TLoadOutcome::Compressed, true},
      {"top-down RLE8", EncodeBitmap(topDownRle), TLoadOutcome::Compressed, true},
  };
  // The store is not refilled between cases, so one stray write also fails Untouched in the cases
  // after it; look at the first failing trace. Missing rows must be found by the load itself, even
  // at a width that would be streamed, so no reader is handed out.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TLoadResult result = LoadGrayBitmap(folder.WriteFile("bad.bmp", c.bytes), *image);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.sizeRead, c.sizeRead);
    EXPECT_EQ(result.rows, nullptr);
    EXPECT_TRUE(Untouched());
  }
}

TEST_F(BitmapLoaderTest, StreamedFormsComeWithRowsAndLeaveTheStoreUntouched) {
  const struct {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bits;
    std::uint32_t compression;
  } forms[] = {{"8 bits, 2001 wide", 2001, 3, 8, 0}, {"8 bits, 2001 high", 3, 2001, 8, 0},
               {"RLE8", 30, 20, 8, 1},           {"24 bits", 30, 20, 24, 0},
               {"32 bits", 30, 20, 32, 0},       {"32-bit bit fields", 30, 20, 32, 3}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    TBitmapRecipe recipe = NoisyBitmap(form.width, form.height);
    recipe.bitsPerPixel = form.bits;
    recipe.compression = form.compression;
    const TLoadResult result = LoadGrayBitmap(folder.WriteBitmap("streamed.bmp", recipe), *image);
    EXPECT_EQ(result.outcome, TLoadOutcome::Loaded);
    EXPECT_TRUE(result.sizeRead);
    EXPECT_EQ(result.width, form.width);
    EXPECT_EQ(result.height, form.height);
    // Has to be an ASSERT, as the reader is dereferenced below.
    ASSERT_NE(result.rows, nullptr);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(form.width));
    // ReadRow returns an empty optional on success, so false here means the row was read. Reading
    // to the end comes before Untouched, so the check covers the reads as well as the load.
    for (std::int32_t r = 0; r < form.height; ++r) ASSERT_FALSE(result.rows->ReadRow(row.data()));
    EXPECT_TRUE(Untouched());
  }
}

TEST_F(BitmapLoaderTest, OnlyRegularFilesOpen) {
  // The calls use the same relative names as the loads below. Both fail if the name already
  // exists, so the working directory must not hold entries left by an earlier run.
  ASSERT_EQ(::mkfifo("pipe.bmp", 0600), 0);  // would block a plain open forever
  ASSERT_EQ(::mkdir("folder.bmp", 0700), 0);
  std::vector<std::string> paths{"", "missing.bmp", "folder.bmp", "pipe.bmp", std::string(5000, 'a')};
  // A device that reads without end, as root can make one.
  if (testing::MakeDeviceNode("zero.bmp", testing::TDeviceKind::Zero)) paths.push_back("zero.bmp");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path.substr(0, 40));
    EXPECT_EQ(LoadGrayBitmap(path, *image).outcome, TLoadOutcome::InputNotOpened);
  }
  EXPECT_TRUE(Untouched());
}

TEST_F(BitmapLoaderTest, SmallImageAfterLargeKeepsTheRestOfTheStore) {
  const TBitmapRecipe large = NoisyBitmap(100, 100, 1);
  const TBitmapRecipe small = NoisyBitmap(50, 50, 2);
  ASSERT_EQ(LoadGrayBitmap(folder.WriteBitmap("large.bmp", large), *image).outcome, TLoadOutcome::Loaded);
  ASSERT_EQ(LoadGrayBitmap(folder.WriteBitmap("small.bmp", small), *image).outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(image->width, 50);
  // Row 10 now holds both images: column 20 comes from the small one, pixel 10 * 50 + 20 = 520,
  // and column 70 still from the large one, pixel 10 * 100 + 70 = 1070. Code that reads the store
  // must therefore keep to width and height.
  EXPECT_EQ(image->samples[10][20], small.pixels[10 * 50 + 20]);
  EXPECT_EQ(image->samples[10][70], large.pixels[10 * 100 + 70]);
  EXPECT_EQ(image->samples[99][99], large.pixels[99 * 100 + 99]);
  EXPECT_EQ(image->samples[100][100], kEarlierSample);
}

TEST(FillSampleGrid, ConvertsTheWholeStoreExactly) {
  auto image = std::make_unique<TGrayImage>();
  for (int r = 0; r < kStoreSide; ++r)
    for (int c = 0; c < kStoreSide; ++c) image->samples[r][c] = static_cast<std::uint8_t>(r * 7 + c * 13);
  auto grid = std::make_unique<TSampleGrid>();
  // No 8-bit sample converts to -1, so a cell that FillSampleGrid skips cannot pass by chance.
  for (auto& row : grid->cells)
    for (double& cell : row) cell = -1;
  FillSampleGrid(*image, *grid);
  for (int r = 0; r < kStoreSide; ++r) {
    for (int c = 0; c < kStoreSide; ++c) {
      // ASSERT stops at the first wrong cell instead of reporting millions of them.
      ASSERT_EQ(grid->cells[r][c], static_cast<double>(image->samples[r][c])) << r << ", " << c;
    }
  }
}

}  // namespace
}  // namespace mottlex

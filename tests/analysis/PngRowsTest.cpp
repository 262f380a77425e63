// PNG files through the loader's front door: which forms give which gray
// samples, and how damaged or unmeasurable files are refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "decode/ImageDecoder.h"
#include "PngWriter.h"
#include "ProcessMemory.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TScratchDirectory;

constexpr std::int32_t kWidth = 13;  // odd, so packed rows end in a partial byte
// More than the row numbers 2 and 3 where tests plant a bad pixel, so rows remain after the one
// that fails.
constexpr std::int32_t kHeight = 6;

// A spread of values up to `maxValue`, with both extremes at the top left.
std::uint16_t SpreadValue(std::int32_t row, std::int32_t column, std::uint32_t maxValue) {
  // An image one pixel wide gets the maximum alone.
  if (row == 0 && column < 2) return static_cast<std::uint16_t>(column == 0 ? maxValue : 0);
  // Unsigned products wrap harmlessly, and the multiplications bind before the exclusive or. At
  // row 1, column 1 and maxValue 3, the products end in the bits 3 and 1, which combine to 2. For
  // 16 bits the divisor is 65536, still within 32 bits.
  const std::uint32_t mixed = static_cast<std::uint32_t>(row) * 40503u ^ static_cast<std::uint32_t>(column) * 9973u;
  return static_cast<std::uint16_t>(mixed % (maxValue + 1));
}

TPngRecipe Spread(TPngColour colour, int bitDepth, std::int32_t width = kWidth, std::int32_t height = kHeight) {
  // For a palette the values are indices and run to 255 whatever the depth, so palette recipes
  // from here must use 8 bits; ShuffledPalette serves the smaller depths.
  const std::uint32_t maxValue = colour == TPngColour::Palette ? 255 : (1u << bitDepth) - 1;
  return GrayPng(width, height, colour, bitDepth,
                 [maxValue](std::int32_t r, std::int32_t c) { return SpreadValue(r, c, maxValue); });
}

// A small palette whose gray levels differ from the indices, and the levels
// each pixel should give.
TPngRecipe ShuffledPalette(int bitDepth) {
  TPngRecipe recipe = GrayPng(kWidth, kHeight, TPngColour::Palette, bitDepth, [bitDepth](std::int32_t r, std::int32_t c) {
    return SpreadValue(r, c, (1u << bitDepth) - 1);
  });
  for (std::size_t i = 0; i < recipe.palette.size(); ++i) {
    // The cast keeps the low byte: entry 7 is 255 - 259 = -4, stored as 252. As 37 is odd, the
    // levels of up to 256 entries are all different. None equals its own index, since 38 * i is
    // even and 255 is odd, so a reader that returned indices would be caught at every pixel.
    const auto level = static_cast<std::uint8_t>(255 - 37 * i);
    recipe.palette[i] = {level, level, level};
  }
  return recipe;
}

// The sample each pixel of a gray recipe should give: its first channel, or
// the gray level of its palette entry.
std::vector<std::uint16_t> ExpectedSamples(const TPngRecipe& recipe) {
  const int channels = ChannelsOf(recipe.colour);
  std::vector<std::uint16_t> expected;
  // One step per pixel, reading only the first channel. This holds for gray recipes alone, where
  // the other colour channels repeat it; alpha is not part of the result.
  for (std::size_t i = 0; i < recipe.samples.size(); i += channels) {
    const std::uint16_t value = recipe.samples[i];
    expected.push_back(recipe.colour == TPngColour::Palette ? recipe.palette[value][0] : value);
  }
  return expected;
}

// On failure, rowsDelivered is also the zero-based number of the failing row, which the refusal
// tests compare.
struct TRowsRead {
  TLoadOutcome outcome = TLoadOutcome::Loaded;  // of the first failing row, else Loaded
  std::int32_t rowsDelivered = 0;
  std::vector<std::uint16_t> samples;
};

// Tests build a file in memory, let Load write and open it, and then pull rows. Damage may show at
// either step, so OutcomeOf joins the two.
class PngRowsTest : public ::testing::Test {
 protected:
  // Every call reuses the same file name and the same image. The tests take what they need from
  // one result before they load the next.
  TLoadResult Load(const Bytes& file) { return LoadGrayImage(folder.WriteFile("input.png", file), *image); }

  static TRowsRead ReadAllRows(TRowReader& rows) {
    TRowsRead read;
    const TImageInfo& info = rows.Info();
    std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width));
    for (std::int32_t r = 0; r < info.height; ++r) {
      // ReadRow returns an empty optional on success, which is mapped to Loaded here.
      read.outcome = rows.ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
      if (read.outcome != TLoadOutcome::Loaded) return read;
      ++read.rowsDelivered;
      // Reached only for a good row, so whatever a failing row left in the buffer stays out of the
      // samples.
      read.samples.insert(read.samples.end(), row.begin(), row.end());
    }
    return read;
  }

  // Opens the file and reads every row; the outcome of the open, else of the
  // first failing row.
  TLoadOutcome OutcomeOf(const Bytes& file) {
    TLoadResult result = Load(file);
    // The rows may be used only after Loaded, so a refused open must return here.
    if (result.outcome != TLoadOutcome::Loaded) return result.outcome;
    return ReadAllRows(*result.rows).outcome;
  }

  TScratchDirectory folder;
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

// ---- Accepted forms ------------------------------------------------------

struct TGrayForm {
  // The name is more than a label: a leading "interlaced" makes the test encode the form that way.
  const char* name;
  std::function<TPngRecipe()> recipe;
  // What the reader delivers, not what the file stores: palette forms give 8 even when their
  // indices take 1, 2 or 4 bits.
  int bitsPerSample;
};

TEST_F(PngRowsTest, EveryGrayFormGivesItsRawSamples) {
  const std::vector<TGrayForm> forms = {
      {"gray 1-bit", [] { return Spread(TPngColour::Gray, 1); }, 1},
      {"gray 2-bit", [] { return Spread(TPngColour::Gray, 2); }, 2},
      {"gray 4-bit", [] { return Spread(TPngColour::Gray, 4); }, 4},
      {"gray 8-bit", [] { return Spread(TPngColour::Gray, 8); }, 8},
      {"gray 16-bit", [] { return Spread(TPngColour::Gray, 16); }, 16},
      {"palette 8-bit", [] { return Spread(TPngColour::Palette, 8); }, 8},
      {"palette 2-bit, levels not the indices", [] { return ShuffledPalette(2); }, 8},
      {"palette 4-bit, levels not the indices", [] { return ShuffledPalette(4); }, 8},
      {"RGB 8-bit gray", [] { return Spread(TPngColour::Rgb, 8); }, 8},
      {"RGB 16-bit gray", [] { return Spread(TPngColour::Rgb, 16); }, 16},
      {"gray + alpha 8-bit opaque", [] { return Spread(TPngColour::GrayAlpha, 8); }, 8},
      {"gray + alpha 16-bit opaque", [] { return Spread(TPngColour::GrayAlpha, 16); }, 16},
      {"RGBA 8-bit opaque", [] { return Spread(TPngColour::Rgba, 8); }, 8},
      {"RGBA 16-bit opaque", [] { return Spread(TPngColour::Rgba, 16); }, 16},
      {"gray tRNS level no pixel has",
       [] {
         // The remainder keeps levels at 199 or below, so the transparent level 201 meets no
         // pixel.
         TPngRecipe recipe = GrayPng(kWidth, kHeight, TPngColour::Gray, 8, [](auto r, auto c) {
           return static_cast<std::uint16_t>(SpreadValue(r, c, 255) % 200);
         });
         recipe.transparentColour = {{201, 0, 0}};
         return recipe;
       },
       8},
      {"RGB tRNS colour that is not gray",
       [] {
         TPngRecipe recipe = Spread(TPngColour::Rgb, 8);
         // Green differs from red and blue, so no gray pixel can match this colour.
         recipe.transparentColour = {{10, 20, 10}};
         return recipe;
       },
       8},
      {"palette: transparent and colour entries no pixel uses",
       [] {
         // Indices stop at 3, which leaves entries 4 and 5 unused. The file must still load, as
         // refusal depends on the pixels and not on the tables.
         TPngRecipe recipe = GrayPng(kWidth, kHeight, TPngColour::Palette, 8, [](auto r, auto c) {
           return static_cast<std::uint16_t>(SpreadValue(r, c, 3));
         });
         recipe.palette = {{90, 90, 90}, {0, 0, 0}, {255, 255, 255}, {3, 3, 3}, {200, 10, 10}, {9, 9, 9}};
         recipe.paletteAlpha = {255, 255, 255, 255, 255, 0};  // index 4 is colour, 5 transparent
         return recipe;
       },
       8},
      {"interlaced gray 4-bit", [] { return Spread(TPngColour::Gray, 4, 13, 11); }, 4},
      {"interlaced RGB 16-bit", [] { return Spread(TPngColour::Rgb, 16, 17, 9); }, 16},
      {"interlaced palette 1-bit", [] { return ShuffledPalette(1); }, 8},
      {"interlaced, one pixel", [] { return Spread(TPngColour::Gray, 8, 1, 1); }, 8},
  };
  for (const TGrayForm& form : forms) {
    SCOPED_TRACE(form.name);
    TPngRecipe recipe = form.recipe();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The one-pixel form leaves six of the seven interlace passes empty.
    recipe.interlaced = std::string(form.name).rfind("interlaced", 0) == 0;
    TLoadResult result = Load(EncodePng(recipe));
    ASSERT_EQ(result.outcome, TLoadOutcome::Loaded);
    ASSERT_NE(result.rows, nullptr);
    EXPECT_TRUE(result.sizeRead);
    EXPECT_EQ(result.width, recipe.width);
    EXPECT_EQ(result.height, recipe.height);
    const TImageInfo& info = result.rows->Info();
    EXPECT_EQ(info.width, recipe.width);
    EXPECT_EQ(info.height, recipe.height);
    EXPECT_EQ(info.bitsPerSample, form.bitsPerSample);
    // Samples keep the file's own range: 4-bit gray ends at 15 and is not stretched to 255.
    EXPECT_EQ(info.maxValue, (1u << form.bitsPerSample) - 1);
    EXPECT_FALSE(info.bottomUp);
    EXPECT_EQ(info.pageCount, 1);
    const TRowsRead read = ReadAllRows(*result.rows);
    EXPECT_EQ(read.outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(read.samples, ExpectedSamples(recipe));
  }
}

TEST_F(PngRowsTest, ResolutionComesFromPhysOnlyInPixelsPerMetre) {
  TPngRecipe recipe = Spread(TPngColour::Gray, 8);
  TLoadResult plain = Load(EncodePng(recipe));
  ASSERT_EQ(plain.outcome, TLoadOutcome::Loaded);
  // Zero stands for an unknown resolution.
  EXPECT_EQ(plain.rows->Info().pixelsPerMetreX, 0);
  EXPECT_EQ(plain.rows->Info().pixelsPerMetreY, 0);

  // About 300 and 96 dots per inch; the two differ so that exchanged axes would show.
  recipe.pixelsPerUnit = {{11811, 3780}};
  TLoadResult metric = Load(EncodePng(recipe));
  ASSERT_EQ(metric.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(metric.rows->Info().pixelsPerMetreX, 11811);
  EXPECT_EQ(metric.rows->Info().pixelsPerMetreY, 3780);

  recipe.unitIsMetre = false;  // an aspect ratio only
  TLoadResult unitless = Load(EncodePng(recipe));
  ASSERT_EQ(unitless.outcome, TLoadOutcome::Loaded);
  // The chunk still holds 11811 and 3780, but without the metre as unit they must not be taken for
  // a resolution.
  EXPECT_EQ(unitless.rows->Info().pixelsPerMetreX, 0);
  EXPECT_EQ(unitless.rows->Info().pixelsPerMetreY, 0);
}

// ---- Colour and transparency ---------------------------------------------

struct TPixelRefusal {
  const char* name;
  std::function<void(TPngRecipe&)> change;  // of pixel (3, 5) or the tables
  TPngColour colour;
  int bitDepth;
  TLoadOutcome expected;
};

// Every case opens as Loaded, because a pixel's colour or transparency is found only when its row
// is decoded. The rows above it are delivered first.
TEST_F(PngRowsTest, OneColourOrTransparentPixelEndsTheRunAtItsRow) {
  constexpr std::int32_t kRow = 3;
  const auto channel = [](TPngRecipe& recipe, int k) -> std::uint16_t& {
    // A reference into the recipe, so cases can read or change the pixel in place. Pixel (3, 5) is
    // number 3 * 13 + 5 = 44; its alpha in RGBA is sample 44 * 4 + 3 = 179.
    return recipe.samples[static_cast<std::size_t>(kRow * kWidth + 5) * ChannelsOf(recipe.colour) + k];
  };
  // Several changes are the smallest possible: one level of green, the low byte of a 16-bit blue,
  // alpha one below full. A comparison with any tolerance, or of high bytes only, would miss them.
  const std::vector<TPixelRefusal> cases = {
      {"RGB 8-bit, green differs", [&](TPngRecipe& s) { channel(s, 1) ^= 1; }, TPngColour::Rgb, 8,
       TLoadOutcome::NotGray},
      {"RGB 16-bit, blue differs in the low byte", [&](TPngRecipe& s) { channel(s, 2) ^= 1; }, TPngColour::Rgb, 16,
       TLoadOutcome::NotGray},
      {"RGBA, red differs", [&](TPngRecipe& s) { channel(s, 0) ^= 0x80; }, TPngColour::Rgba, 8,
       TLoadOutcome::NotGray},
      {"palette entry in colour",
       [&](TPngRecipe& s) {
         s.palette.push_back({1, 1, 2});
         // The new entry is the last, index 4 after the cut to four entries below, and this pixel
         // alone uses it.
         channel(s, 0) = static_cast<std::uint16_t>(s.palette.size() - 1);
       },
       TPngColour::Palette, 4, TLoadOutcome::NotGray},
      {"gray + alpha, alpha one below opaque", [&](TPngRecipe& s) { channel(s, 1) = 254; }, TPngColour::GrayAlpha, 8,
       TLoadOutcome::Transparent},
      {"RGBA 16-bit, alpha one below opaque", [&](TPngRecipe& s) { channel(s, 3) = 65534; }, TPngColour::Rgba, 16,
       TLoadOutcome::Transparent},
      {"gray tRNS level present",
       [&](TPngRecipe& s) { s.transparentColour = {{channel(s, 0), 0, 0}}; }, TPngColour::Gray, 16,
       TLoadOutcome::Transparent},
      {"gray 2-bit tRNS level present",
       [&](TPngRecipe& s) { s.transparentColour = {{channel(s, 0), 0, 0}}; }, TPngColour::Gray, 2,
       TLoadOutcome::Transparent},
      {"RGB tRNS gray present",
       [&](TPngRecipe& s) {
         // The pixel's level is 3 and all others are 0 to 2, so the transparent colour matches
         // here only.
         const std::uint16_t gray = channel(s, 0);
         s.transparentColour = {{gray, gray, gray}};
       },
       TPngColour::Rgb, 8, TLoadOutcome::Transparent},
      {"palette entry half transparent",
       [&](TPngRecipe& s) {
         s.palette.push_back({7, 7, 7});
         // Sized after the new entry is added, so every entry has an alpha and only the last falls
         // below 255.
         s.paletteAlpha.assign(s.palette.size(), 255);
         s.paletteAlpha.back() = 128;
         channel(s, 0) = static_cast<std::uint16_t>(s.palette.size() - 1);
       },
       TPngColour::Palette, 4, TLoadOutcome::Transparent},
  };
  for (const TPixelRefusal& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    // Levels that never meet a tRNS value chosen from pixel (3, 5) elsewhere.
    TPngRecipe recipe = GrayPng(kWidth, kHeight, refusal.colour, refusal.bitDepth, [](auto r, auto c) {
      // Only pixel number 44 gets 3. The others stay at 0 to 2, so no earlier row can end the run.
      return static_cast<std::uint16_t>(r * kWidth + c == kRow * kWidth + 5 ? 3 : (r + c) % 3);
    });
    // Four entries cover the levels 0 to 3 and leave room for a fifth that 4-bit indices can still
    // reach.
    if (refusal.colour == TPngColour::Palette) recipe.palette.resize(4);
    refusal.change(recipe);
    TLoadResult result = Load(EncodePng(recipe));
    ASSERT_EQ(result.outcome, TLoadOutcome::Loaded);
    const TRowsRead read = ReadAllRows(*result.rows);
    EXPECT_EQ(read.outcome, refusal.expected);
    EXPECT_EQ(read.rowsDelivered, kRow);
  }
}

TEST_F(PngRowsTest, IndexPastThePaletteIsCorrupt) {
  TPngRecipe recipe = GrayPng(kWidth, kHeight, TPngColour::Palette, 4, [](auto r, auto c) {
    return static_cast<std::uint16_t>(SpreadValue(r, c, 14));
  });
  recipe.palette.resize(15);
  // Pixel (2, 7) gets index 15, which fits in 4 bits but lies one past the 15 entries. Rows 0 and
  // 1 must still arrive.
  recipe.samples[kWidth * 2 + 7] = 15;
  TLoadResult result = Load(EncodePng(recipe));
  ASSERT_EQ(result.outcome, TLoadOutcome::Loaded);
  const TRowsRead read = ReadAllRows(*result.rows);
  EXPECT_EQ(read.outcome, TLoadOutcome::CorruptImage);
  EXPECT_EQ(read.rowsDelivered, 2);
}

// ---- Damaged files -------------------------------------------------------

Bytes Sample() { return EncodePng(Spread(TPngColour::Gray, 8, 40, 30)); }

// The file is taken by value, so callers keep their intact original. The size must not exceed the
// file's, or resize would pad with zeros instead of cutting.
Bytes CutTo(Bytes file, std::size_t size) {
  file.resize(size);
  return file;
}

Bytes Flipped(Bytes file, std::size_t at) {
  // One changed bit is enough to break a chunk's checksum, as long as the chunk is not restamped
  // afterwards.
  file[at] ^= 0x01;
  return file;
}

// The result is where the chunk's length field starts: four bytes of length and four of type come
// before the data, hence the "+ 8" in the callers.
std::size_t ChunkAt(const Bytes& file, const char* type) {
  const std::size_t at = FindPngChunk(file, type);
  // An ASSERT needs a function returning void, so a missing chunk is recorded here without ending
  // the test.
  EXPECT_NE(at, std::string::npos) << type;
  return at;
}

TEST_F(PngRowsTest, FileEndingEarlyIsTruncatedWithTheSizeOnceTheHeaderIsRead) {
  const Bytes file = Sample();
  const std::size_t idat = ChunkAt(file, "IDAT");
  const std::size_t iend = ChunkAt(file, "IEND");
  // The signature takes 8 bytes, then come length and type (16), 13 bytes of header data (29) and
  // the checksum (33). The size counts as read only from 33 on, when the checksum can be verified.
  struct {
    const char* name;
    std::size_t size;
    bool sizeRead;
  } cuts[] = {
      {"signature alone", 8, false},
      {"inside the header chunk", 20, false},
      {"before the header's checksum", 29, false},
      {"right after the header chunk", 33, true},
      {"inside the image data", idat + 8 + 10, true},
      {"before the image data's checksum", iend - 4, true},
      {"before the end chunk", iend, true},
      {"inside the end chunk's checksum", file.size() - 1, true},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.name);
    TLoadResult result = Load(CutTo(file, cut.size));
    EXPECT_EQ(result.sizeRead, cut.sizeRead);
    if (cut.sizeRead) {
      EXPECT_EQ(result.width, 40);
      EXPECT_EQ(result.height, 30);
    }
    // A cut may be noticed at the open or while reading, and both are accepted. Where only the end
    // chunk is missing, all pixels are present, so the check of the file's end must come no later
    // than the last ReadRow.
    EXPECT_EQ(result.outcome == TLoadOutcome::Loaded ? ReadAllRows(*result.rows).outcome : result.outcome,
              TLoadOutcome::InputTruncated);
  }
}

TEST_F(PngRowsTest, DamageLibpngDetectsIsCorrupt) {
  const Bytes file = Sample();
  const std::size_t ihdr = ChunkAt(file, "IHDR");
  const std::size_t idat = ChunkAt(file, "IDAT");
  Bytes badZlib = file;
  badZlib[idat + 8] = 0x00;  // compression method 0: not deflate
  // A fresh checksum lets the damage through to the decompressor; otherwise the chunk's checksum
  // would be what fails.
  RestampPngChunk(badZlib, idat);
  Bytes badDepth = file;
  // The depth is byte 8 of the header data, after the two 4-byte sizes. PNG has no depth of 3.
  badDepth[ihdr + 8 + 8] = 3;
  RestampPngChunk(badDepth, ihdr);
  Bytes zeroWidth = file;
  PatchPngChunk(zeroWidth, "IHDR", 0, 0);
  struct {
    const char* name;
    Bytes file;
    bool sizeRead;
  } cases[] = {
      {"header checksum", Flipped(file, ihdr + 8 + 13), false},
      {"bit depth 3", badDepth, false},
      {"zero width", zeroWidth, false},
      {"image data checksum", Flipped(file, ChunkAt(file, "IEND") - 2), true},
      {"zlib header", badZlib, true},
      {"zlib stream checksum", [&] {
         // The last four bytes before IEND are the chunk's checksum, and the four before those are
         // the zlib stream's own. Six back therefore hits the latter, and restamping leaves it as
         // the only mismatch.
         Bytes damaged = Flipped(file, ChunkAt(file, "IEND") - 6);
         RestampPngChunk(damaged, idat);
         return damaged;
       }(), true},
      {"no image data", WithoutPngChunk(file, "IDAT"), true},
  };
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    TLoadResult result = Load(damaged.file);
    EXPECT_EQ(result.sizeRead, damaged.sizeRead);
    EXPECT_EQ(result.outcome == TLoadOutcome::Loaded ? ReadAllRows(*result.rows).outcome : result.outcome,
              TLoadOutcome::CorruptImage);
  }
}

TEST_F(PngRowsTest, DamagedAncillaryChunkIsSkipped) {
  TPngRecipe recipe = Spread(TPngColour::Gray, 8);
  recipe.pixelsPerUnit = {{3780, 3780}};
  Bytes file = EncodePng(recipe);
  // The first data byte changes while the checksum stays, so the chunk no longer matches. Its
  // lower-case first letter marks it as one that a decoder may do without.
  file = Flipped(file, ChunkAt(file, "pHYs") + 8);
  TLoadResult result = Load(file);
  ASSERT_EQ(result.outcome, TLoadOutcome::Loaded);
  // The damaged chunk is dropped whole, so the resolution is unknown rather than wrong.
  EXPECT_EQ(result.rows->Info().pixelsPerMetreX, 0);
  const TRowsRead read = ReadAllRows(*result.rows);
  EXPECT_EQ(read.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(read.samples, ExpectedSamples(recipe));
}

TEST_F(PngRowsTest, LibpngNeverWritesToStandardError) {
  // By default libpng prints its warnings and errors to standard error. The three damaged files
  // below bring on a skipped chunk, a bad header and bad image data, and all must stay silent.
  TPngRecipe recipe = Spread(TPngColour::Gray, 8);
  recipe.pixelsPerUnit = {{3780, 3780}};
  const Bytes file = EncodePng(recipe);
  ::testing::internal::CaptureStderr();
  OutcomeOf(Flipped(file, ChunkAt(file, "pHYs") + 8));  // a warning
  OutcomeOf(Flipped(file, ChunkAt(file, "IHDR") + 8));  // an error
  OutcomeOf(Flipped(file, ChunkAt(file, "IDAT") + 10));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// ---- Sizes ---------------------------------------------------------------

// A header stating `width` x `height` over the image data of a 4 x 4 image.
Bytes Declaring(std::uint32_t width, std::uint32_t height, TPngColour colour, int bitDepth, bool interlaced) {
  // The image data stays that of 16 pixels, so a file that passes the size checks fails once its
  // rows need more.
  TPngRecipe recipe = Spread(colour, bitDepth, 4, 4);
  recipe.interlaced = interlaced;
  Bytes file = EncodePng(recipe);
  // The header data begins with the width at offset 0, followed by the height at offset 4.
  PatchPngChunk(file, "IHDR", 0, width);
  PatchPngChunk(file, "IHDR", 4, height);
  return file;
}

TEST_F(PngRowsTest, SizeBeyondTheLimitsIsRefusedAfterTheHeader) {
  // Each side may reach 65535, but the product has a limit of its own. An interlaced image must be
  // held whole, so its decoded size counts: 4097 * 4096 * 4 bytes is 16384 more than 64 MiB.
  struct {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    TPngColour colour;
    bool interlaced;
    TLoadOutcome expected;
  } cases[] = {
      {"width 65536", 65536, 10, TPngColour::Gray, false, TLoadOutcome::WidthTooLarge},
      {"width 2^31 - 1", 0x7FFFFFFF, 10, TPngColour::Gray, false, TLoadOutcome::WidthTooLarge},
      {"height 65536", 10, 65536, TPngColour::Gray, false, TLoadOutcome::HeightTooLarge},
      {"65535 x 65535", 65535, 65535, TPngColour::Gray, false, TLoadOutcome::TooManyPixels},
      {"interlaced, over 64 MiB decoded", 4097, 4096, TPngColour::Rgba, true, TLoadOutcome::TooManyPixels},
  };
  for (const auto& declared : cases) {
    SCOPED_TRACE(declared.name);
    const TLoadResult result = Load(Declaring(declared.width, declared.height, declared.colour, 8, declared.interlaced));
    EXPECT_EQ(result.outcome, declared.expected);
    // A refused size is still reported, so the caller can state it.
    EXPECT_TRUE(result.sizeRead);
    EXPECT_EQ(static_cast<std::uint32_t>(result.width), declared.width);
    EXPECT_EQ(static_cast<std::uint32_t>(result.height), declared.height);
  }
  // Exactly 64 MiB decoded: accepted, and refused only when its rows are read.
  TLoadResult inside = Load(Declaring(4096, 4096, TPngColour::Rgba, 8, true));
  ASSERT_EQ(inside.outcome, TLoadOutcome::Loaded);
  // The file itself is complete and only its image data is too short, so the outcome is
  // CorruptImage and not InputTruncated.
  EXPECT_EQ(ReadAllRows(*inside.rows).outcome, TLoadOutcome::CorruptImage);
}

TEST_F(PngRowsTest, HugeImageOverAFewBytesFailsWithoutAllocatingTheImage) {
  // Taken before the load, so everything the reader allocates counts, as does the row buffer of
  // about 128 KiB below.
  const std::uint64_t before = robustness::LiveHeapBytes();
  TLoadResult result = Load(Declaring(65535, 32767, TPngColour::Rgba, 16, false));  // 17 GB decoded
  ASSERT_EQ(result.outcome, TLoadOutcome::Loaded);
  std::vector<std::uint16_t> row(65535);
  // One row needs 65535 * 8 bytes, about half a megabyte, and the data of a 4 x 4 image cannot
  // fill even the first. The limit of 8 MiB leaves space for some rows but not for the picture.
  EXPECT_EQ(result.rows->ReadRow(row.data()), TLoadOutcome::CorruptImage);
  // The reader is alive: everything it and libpng hold is still counted.
  EXPECT_LT(robustness::LiveHeapBytes() - before, std::uint64_t{8} << 20);
}

}  // namespace
}  // namespace mottlex

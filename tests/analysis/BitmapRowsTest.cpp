// Bitmaps read row by row: RLE8 decoding, 24- and 32-bit gray, 8-bit beyond
// the store's size, all through the loader's front door.
#include "decode/Decoders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "decode/ImageDecoder.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TScratchDirectory;
using Bytes = std::vector<std::uint8_t>;
using TRows = std::vector<std::vector<std::uint16_t>>;

// Bitmaps that do not go into the store are opened through the loader, read row by row and
// compared with the expected rows in file order. Each row is read into a buffer with extra samples
// behind it, preset to this value. It is above 255, so an 8-bit sample written too far cannot look
// like an untouched guard.
constexpr std::uint16_t kGuard = 0xBEEF;
constexpr int kGuardSamples = 16;

// Every row a reader delivers until the first failure.
struct TReadOut {
  // Holds complete rows only; the row that failed is left out, so its size tells at which file row
  // reading stopped.
  TRows rows;
  TLoadOutcome outcome = TLoadOutcome::Loaded;  // of the last row read
  bool guardIntact = true;                       // nothing written past a row
};

TReadOut ReadEveryRow(TRowReader& reader) {
  TReadOut out;
  const auto width = static_cast<std::size_t>(reader.Info().width);
  for (std::int32_t r = 0; r < reader.Info().height; ++r) {
    std::vector<std::uint16_t> row(width + kGuardSamples, kGuard);
    // An empty optional means success and is turned into Loaded, so one field can hold either
    // result.
    out.outcome = reader.ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
    // Runs before the failure check below, so a reader that writes too far and then reports an
    // error is caught too.
    for (std::size_t i = width; i < row.size(); ++i) out.guardIntact = out.guardIntact && row[i] == kGuard;
    if (out.outcome != TLoadOutcome::Loaded) break;
    row.resize(width);
    out.rows.push_back(row);
  }
  return out;
}

// The recipe's samples in the order a file of it holds its rows.
TRows RowsInFileOrder(const TBitmapRecipe& recipe) {
  TRows rows;
  for (std::int32_t fileRow = 0; fileRow < recipe.height; ++fileRow) {
    // Recipe pixels start with the bottom line, which is also the order of a bottom-up file. In a
    // top-down file the rows are mirrored: with 23 rows, file row 0 is store row 22.
    const std::int32_t storeRow = recipe.topDown ? recipe.height - 1 - fileRow : fileRow;
    const auto first = recipe.pixels.begin() + static_cast<std::ptrdiff_t>(storeRow) * recipe.width;
    rows.emplace_back(first, first + recipe.width);
  }
  return rows;
}

class BitmapRowsTest : public ::testing::Test {
 protected:
  // Opens `bytes` as a file; the result must come with a row reader.
  TLoadResult Open(const Bytes& bytes) {
    TLoadResult result = LoadGrayImage(folder.WriteFile("rows.bmp", bytes), *image);
    // An ASSERT cannot be used in a function that returns a value, so a failed check does not stop
    // the test. Callers must test rows for null before using it.
    EXPECT_EQ(result.outcome, TLoadOutcome::Loaded);
    EXPECT_NE(result.rows, nullptr);
    return result;
  }

  TReadOut ReadFile(const Bytes& bytes) {
    const TLoadResult result = Open(bytes);
    if (result.rows == nullptr) return {{}, TLoadOutcome::NotBitmap, true};
    return ReadEveryRow(*result.rows);
  }

  TScratchDirectory folder;
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

// A `width` x 3 RLE8 bitmap holding `data` as it stands.
Bytes Rle8File(const Bytes& data, std::int32_t width = 4) {
  // The pixels stay empty, since rleData supplies the image data. With the default width of 4 a
  // row needs no alignment, so any pixel past column 3 is an error.
  TBitmapRecipe recipe;
  recipe.width = width;
  recipe.height = 3;
  recipe.compression = 1;
  recipe.rleData = data;
  return EncodeBitmap(recipe);
}

TEST_F(BitmapRowsTest, DecodesHandMadeRle8Streams) {
  const struct {
    const char* name;
    // A pair is a count and a value. After a zero count, 0 ends the line, 1 ends the bitmap, 2 is
    // a delta followed by its column and row steps, and 3 or more is an absolute run of that many
    // samples, padded to an even length. In "delta up a row", {1, 4} fills column 0, the delta {2,
    // 1} moves from column 1 to column 3 of the next row, and {1, 6} writes there. Skipped pixels
    // read as 0.
    Bytes data;
    // A full row is not delivered until what follows it has been checked: {4, 1, 1, 1} fills the
    // row, then overruns it, and yields no row at all.
    TRows rows;  // delivered before the outcome, in file order
    // A missing end of bitmap is accepted once the last row is full, but with 3 of its 4 pixels
    // the file counts as truncated. A delta may stop exactly at column 4 of the last row, while
    // row 3 is already outside the image.
    TLoadOutcome outcome;
  } cases[] = {
      {"encoded runs", {4, 7, 0, 0, 2, 1, 2, 2, 0, 0, 4, 9, 0, 1}, {{7, 7, 7, 7}, {1, 1, 2, 2}, {9, 9, 9, 9}},
       TLoadOutcome::Loaded},
      // The padding byte 0xFF would start a 255-pixel run if it were read.
      {"absolute runs, odd ones padded",
       {0, 3, 5, 6, 7, 0xFF, 1, 8, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 3, 9, 9, 9, 0xFF, 1, 1, 0, 1},
       {{5, 6, 7, 8}, {1, 2, 3, 4}, {9, 9, 9, 1}}, TLoadOutcome::Loaded},
      {"end of line early", {2, 5, 0, 0, 0, 0, 1, 3, 0, 1}, {{5, 5, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 0}},
       TLoadOutcome::Loaded},
      {"delta within a row", {1, 4, 0, 2, 2, 0, 1, 5, 0, 0, 4, 1, 0, 0, 4, 2, 0, 1},
       {{4, 0, 0, 5}, {1, 1, 1, 1}, {2, 2, 2, 2}}, TLoadOutcome::Loaded},
      {"delta up a row", {1, 4, 0, 2, 2, 1, 1, 6, 0, 0, 4, 1, 0, 1}, {{4, 0, 0, 0}, {0, 0, 0, 6}, {1, 1, 1, 1}},
       TLoadOutcome::Loaded},
      {"delta to the last row's end", {0, 2, 4, 2, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       TLoadOutcome::Loaded},
      {"end of bitmap early", {4, 3, 0, 0, 1, 2, 0, 1}, {{3, 3, 3, 3}, {2, 0, 0, 0}, {0, 0, 0, 0}},
       TLoadOutcome::Loaded},
      {"no end of bitmap after a full last row", {4, 1, 0, 0, 4, 2, 0, 0, 4, 3}, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}},
       TLoadOutcome::Loaded},
      {"run past the row", {3, 1, 2, 2}, {}, TLoadOutcome::CorruptRle},
      {"run after a full row", {4, 1, 1, 1}, {}, TLoadOutcome::CorruptRle},
      {"absolute run past the row", {1, 1, 0, 4, 1, 2, 3, 4}, {}, TLoadOutcome::CorruptRle},
      {"run past the second row", {4, 1, 0, 0, 0, 4, 1, 2, 3, 4, 1, 5}, {{1, 1, 1, 1}}, TLoadOutcome::CorruptRle},
      {"delta past the row", {2, 1, 0, 2, 3, 0}, {}, TLoadOutcome::CorruptRle},
      {"delta past the image", {0, 2, 0, 3}, {}, TLoadOutcome::CorruptRle},
      {"delta past the image from row 2", {4, 1, 0, 0, 0, 2, 0, 2}, {{1, 1, 1, 1}}, TLoadOutcome::CorruptRle},
      {"no data", {}, {}, TLoadOutcome::InputTruncated},
      {"rows missing", {4, 1, 0, 0}, {{1, 1, 1, 1}}, TLoadOutcome::InputTruncated},
      {"last row short", {4, 1, 0, 0, 4, 2, 0, 0, 3, 3}, {{1, 1, 1, 1}, {2, 2, 2, 2}}, TLoadOutcome::InputTruncated},
      {"cut in an escape", {4, 1, 0}, {}, TLoadOutcome::InputTruncated},
      {"cut in a delta", {0, 2, 1}, {}, TLoadOutcome::InputTruncated},
      {"cut in an absolute run", {0, 4, 1, 2}, {}, TLoadOutcome::InputTruncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TReadOut out = ReadFile(Rle8File(c.data));
    EXPECT_EQ(out.outcome, c.outcome);
    EXPECT_EQ(out.rows, c.rows);
    EXPECT_TRUE(out.guardIntact);
  }
}

// A row 5 pixels wide is aligned to 8: runs may cover pixels 5 to 7, which
// are dropped, but no more.
TEST_F(BitmapRowsTest, Rle8RunsMayCoverTheRowAlignment) {
  const struct {
    const char* name;
    // Runs on one line may add up to 8 pixels: 5 + 3 passes, 5 + 4 is corrupt. A delta that starts
    // at column 6 is refused even with a column step of 0, because the position is already past
    // the 5 real pixels.
    Bytes data;
    TRows rows;
    TLoadOutcome outcome;
  } cases[] = {
      {"runs through the alignment", {8, 7, 0, 0, 7, 1, 0, 0, 6, 2, 0, 1}, {{7, 7, 7, 7, 7}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}},
       TLoadOutcome::Loaded},
      {"absolute run through the alignment", {0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 7, 9, 8, 7, 6, 5, 4, 3, 0, 0, 1},
       {{1, 2, 3, 4, 5}, {9, 8, 7, 6, 5}, {0, 0, 0, 0, 0}}, TLoadOutcome::Loaded},
      {"a run of the alignment alone", {5, 1, 3, 0, 0, 0, 4, 2, 1, 3, 3, 0, 0, 1},
       {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 3}, {0, 0, 0, 0, 0}}, TLoadOutcome::Loaded},
      {"last row through the alignment, no end of bitmap", {5, 1, 0, 0, 5, 2, 0, 0, 8, 3},
       {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}}, TLoadOutcome::Loaded},
      {"run past the alignment", {9, 7}, {}, TLoadOutcome::CorruptRle},
      {"run past the alignment after a full row", {5, 1, 4, 9}, {}, TLoadOutcome::CorruptRle},
      {"absolute run past the alignment", {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, {}, TLoadOutcome::CorruptRle},
      {"delta from the alignment", {6, 1, 0, 2, 0, 1}, {}, TLoadOutcome::CorruptRle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TReadOut out = ReadFile(Rle8File(c.data, 5));
    EXPECT_EQ(out.outcome, c.outcome);
    EXPECT_EQ(out.rows, c.rows);
    // The row buffer has room for 5 samples before the guards, so this fails if the dropped pixels
    // 5 to 7 are written instead of skipped.
    EXPECT_TRUE(out.guardIntact);
  }
}

// Noise with flat stretches, so that RLE8 uses encoded and absolute runs.
TBitmapRecipe BlotchyNoise(std::int32_t width, std::int32_t height) {
  const TBitmapRecipe noise = NoisyBitmap(width, height, 5);
  return GrayBitmap(width, height, [&](std::int32_t r, std::int32_t c) {
    const std::uint8_t sample = noise.pixels[static_cast<std::size_t>(r) * width + c];
    // Nine-pixel stretches take turns, shifted by one stretch per row: row 0 is flat in columns 0
    // to 8 and 27 to 35, row 1 in columns 18 to 26.
    return (c / 9 + r) % 3 == 0 ? std::uint8_t{200} : sample;
  });
}

TEST_F(BitmapRowsTest, EveryStreamedFormGivesThePlainFilesSamplesInFileOrder) {
  const struct {
    const char* name;
    // At 24 bits, widths 301, 302 and 303 give rows of 903, 906 and 909 bytes and so 1, 2 and 3
    // bytes of padding.
    std::int32_t width;
    std::uint16_t bits;
    std::uint32_t compression;
    bool topDown;
    std::uint32_t headerSize;
  } forms[] = {
      {"RLE8", 301, 8, 1, false, 40},
      {"RLE8, 124-byte header", 300, 8, 1, false, 124},
      {"24 bits", 301, 24, 0, false, 40},
      {"24 bits top-down", 302, 24, 0, true, 40},
      {"24 bits, core header", 303, 24, 0, false, 12},
      {"32 bits", 301, 32, 0, false, 40},
      {"32 bits top-down", 301, 32, 0, true, 108},
      {"32-bit bit fields", 301, 32, 3, false, 40},
      {"32-bit bit fields, 124-byte header", 301, 32, 3, true, 124},
      {"8 bits, 2001 wide", 2001, 8, 0, false, 40},
      {"8 bits, 2003 wide top-down", 2003, 8, 0, true, 40},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    TBitmapRecipe recipe = BlotchyNoise(form.width, 23);
    recipe.topDown = form.topDown;
    recipe.infoHeaderSize = form.headerSize;
    // Must come after topDown is set, as that decides the row order. Depth and compression do not
    // matter here, because the expected samples are the plain ones.
    const TRows expected = RowsInFileOrder(recipe);
    recipe.bitsPerPixel = form.bits;
    recipe.compression = form.compression;
    recipe.paletteEntries = form.bits == 8 ? 256 : 0;

    const TLoadResult result = Open(EncodeBitmap(recipe));
    ASSERT_NE(result.rows, nullptr);
    EXPECT_EQ(result.width, form.width);
    EXPECT_EQ(result.height, 23);
    const TImageInfo& info = result.rows->Info();
    EXPECT_EQ(info.width, form.width);
    EXPECT_EQ(info.height, 23);
    EXPECT_EQ(info.bitsPerSample, 8);
    EXPECT_EQ(info.maxValue, 255u);
    // The reader delivers rows as the file holds them and does not turn them over, so a caller
    // depends on this flag to know which line comes first.
    EXPECT_EQ(info.bottomUp, !form.topDown);
    const TReadOut out = ReadEveryRow(*result.rows);
    EXPECT_EQ(out.outcome, TLoadOutcome::Loaded);
    EXPECT_TRUE(out.rows == expected) << "samples differ from the plain file's";
    EXPECT_TRUE(out.guardIntact);
  }
}

// Checks the encoder used by these tests: if it wrote only one kind of run, the RLE8 forms above
// would pass without trying the other.
TEST_F(BitmapRowsTest, EncodedRle8UsesBothRunKinds) {
  TBitmapRecipe recipe = BlotchyNoise(40, 2);
  recipe.compression = 1;
  const Bytes bytes = EncodeBitmap(recipe);
  // The data starts after the 14-byte file header, the 40-byte info header and 256 palette entries
  // of 4 bytes: 14 + 40 + 1024 = 1078.
  const Bytes data(bytes.begin() + 1078, bytes.end());
  bool encoded = false;
  bool absolute = false;
  for (std::size_t at = 0; at + 1 < data.size();) {
    if (data[at] > 0) encoded = encoded || data[at] >= 3;
    if (data[at] == 0 && data[at + 1] >= 3) absolute = true;
    // An absolute run takes its two lead bytes, its samples and a padding byte if the count is
    // odd: 5 samples take 2 + 5 + 1 = 8 bytes. Other pairs take 2. The step fits data without
    // deltas, whose two offset bytes it would not skip.
    at += data[at] == 0 && data[at + 1] >= 3 ? 2 + data[at + 1] + (data[at + 1] & 1) : 2;
  }
  EXPECT_TRUE(encoded);
  EXPECT_TRUE(absolute);
  EXPECT_EQ(Bytes(data.end() - 2, data.end()), (Bytes{0, 1}));
}

TEST_F(BitmapRowsTest, AColourPixelAnywhereIsRefusedAtItsRow) {
  const struct {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;
    // The last form puts green in the top byte, so a reader has to take the masks from the file
    // instead of assuming the usual layout.
    std::uint32_t greenMask;
  } forms[] = {{"24 bits", 24, 0, 0x0000FF00u}, {"32 bits", 32, 0, 0x0000FF00u},
               {"32-bit bit fields", 32, 3, 0xFF000000u}};
  const std::size_t width = 9;
  for (const auto& form : forms) {
    // The first pixel of the image, one inside row 4 (4 * 9 + 5 = 41) and the very last one (62).
    for (const std::size_t colourAt : {std::size_t{0}, 4 * width + 5, 6 * width + 8}) {
      SCOPED_TRACE(::testing::Message() << form.name << ", colour pixel " << colourAt);
      TBitmapRecipe recipe = NoisyBitmap(width, 7);
      recipe.bitsPerPixel = form.bits;
      recipe.compression = form.compression;
      recipe.greenMask = form.greenMask;
      recipe.paletteEntries = 0;
      recipe.colourPixels = {colourAt};
      const TReadOut out = ReadFile(EncodeBitmap(recipe));
      EXPECT_EQ(out.outcome, TLoadOutcome::NotEightBit);
      // Refusal comes only when the row is reached, so the gray rows before it are delivered: 41 /
      // 9 gives 4 rows, 62 / 9 gives 6.
      EXPECT_EQ(out.rows.size(), colourAt / width) << "rows delivered before the colour pixel's";
    }
  }
}

TEST_F(BitmapRowsTest, PaddingIsSkippedAndTheLastRowMayLackIt) {
  TBitmapRecipe recipe = NoisyBitmap(5, 4, 9);  // 15 bytes a row, one of padding (0xEE)
  const TRows expected = RowsInFileOrder(recipe);
  recipe.bitsPerPixel = 24;
  Bytes bytes = EncodeBitmap(recipe);
  // Removes the last row's only padding byte. The three rows before it keep theirs, so a reader
  // that did not skip them would shift all later samples.
  bytes.pop_back();
  const TReadOut out = ReadFile(bytes);
  EXPECT_EQ(out.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(out.rows, expected);
}

TEST_F(BitmapRowsTest, StatesTheHeadersResolution) {
  TBitmapRecipe recipe = NoisyBitmap(20, 3);
  recipe.bitsPerPixel = 24;
  const TLoadResult plain = Open(EncodeBitmap(recipe));
  ASSERT_NE(plain.rows, nullptr);
  EXPECT_EQ(plain.rows->Info().pixelsPerMetreX, 2835);  // what the writer states
  EXPECT_EQ(plain.rows->Info().pixelsPerMetreY, 2835);

  // The 12-byte core header has no resolution fields, so both values must come out as 0.
  recipe.infoHeaderSize = 12;
  const TLoadResult core = Open(EncodeBitmap(recipe));
  ASSERT_NE(core.rows, nullptr);
  EXPECT_EQ(core.rows->Info().pixelsPerMetreX, 0);
  EXPECT_EQ(core.rows->Info().pixelsPerMetreY, 0);
}

}  // namespace
}  // namespace mottlex

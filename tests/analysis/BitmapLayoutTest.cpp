// The header checks, each on a few patched bytes of a real 8-bit bitmap.
#include "decode/BitmapHeader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "BitmapWriter.h"

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the lowest byte first, as bitmap headers do: 2001 = 0x7D1 becomes D1 07 00 00. The four
// bytes must already exist, so edits patch before they cut.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same for two bytes: 0x0108 becomes 08 01, so a check that read only the first byte would
// take it for a depth of 8.
void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A 10 x 4 bitmap: offset 1078, rows of 12 bytes.
Bytes SmallBitmap() { return EncodeBitmap(NoisyBitmap(10, 4)); }

// One edit of the small bitmap and the layout it must give. Width and height are compared only
// where the case states them, see the loop below.
struct TLayoutCase {
  const char* name;
  std::function<void(Bytes&)> edit;  // applied to SmallBitmap()
  std::int64_t fileSize;             // -1: the edited bytes' own length
  TLoadOutcome outcome;
  // Whether both dimensions count as read. It is false when the width is refused and true when
  // only the height is too large.
  bool sizeRead;
  std::int32_t width;
  std::int32_t height;
};

// The edit that changes nothing, for the well-formed case.
void Keep(Bytes&) {}

// The edits patch the pixel offset at byte 10, header size at 14, width at 18, height at 22, bit
// depth at 28 and compression at 30. Cases with two faults pin the order of the checks: width
// 70000 with depth 4 must report the width, and depth 4 with compression 2 the depth.
TEST(BitmapLayout, ChecksRunInOrderAndTheFirstFailureDecides) {
  // A claimed file size beyond any accepted image's need, so large dimensions can pass the length
  // check without a file that big.
  constexpr std::int64_t kHuge = std::int64_t{1} << 40;
  // Some limits in numbers: 65535 x 32768 is 2147450880 pixels, below 2^31, and one more row goes
  // above it. The file has 1078 + 4 * 12 = 1126 bytes; its last two are alignment, so losing two
  // is accepted and losing three cuts a pixel. At 24 bits a row takes 30 bytes, padded to 32, and
  // four rows no longer fit. Height 65540 would pass as 4 if only its low 16 bits were read, and
  // -2^31 has no positive counterpart in 32 bits.
  const TLayoutCase cases[] = {
      {"well formed", Keep, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"empty file", [](Bytes& b) { b.clear(); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"one byte", [](Bytes& b) { b.resize(1); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"PNG signature", [](Bytes& b) { b[0] = 0x89; b[1] = 'P'; }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"BM alone", [](Bytes& b) { b.resize(2); }, -1, TLoadOutcome::InputTruncated, false, 0, 0},
      {"cut before header size", [](Bytes& b) { b.resize(17); }, -1, TLoadOutcome::InputTruncated, false, 0, 0},
      {"cut inside info header", [](Bytes& b) { b.resize(53); }, -1, TLoadOutcome::InputTruncated, false, 0, 0},
      {"header size 0", [](Bytes& b) { Put32(b, 14, 0); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"header size 39", [](Bytes& b) { Put32(b, 14, 39); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"absurd header size", [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0u); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"offset 0", [](Bytes& b) { Put32(b, 10, 0); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"offset inside info header", [](Bytes& b) { Put32(b, 10, 53); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"offset right after headers", [](Bytes& b) { Put32(b, 10, 54); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"offset past the end", [](Bytes& b) { Put32(b, 10, 5000); }, -1, TLoadOutcome::InputTruncated, true, 10, 4},
      {"offset near 2^31", [](Bytes& b) { Put32(b, 10, 0x7FFFFFF0u); }, -1, TLoadOutcome::InputTruncated, true, 10, 4},
      {"width -1", [](Bytes& b) { Put32(b, 18, 0xFFFFFFFFu); }, -1, TLoadOutcome::NotBitmap, false, 0, 0},
      {"width 2000", [](Bytes& b) { Put32(b, 18, 2000); }, kHuge, TLoadOutcome::Loaded, true, 2000, 4},
      {"width 2001", [](Bytes& b) { Put32(b, 18, 2001); }, kHuge, TLoadOutcome::Loaded, true, 2001, 4},
      {"width 65535", [](Bytes& b) { Put32(b, 18, 65535); }, kHuge, TLoadOutcome::Loaded, true, 65535, 4},
      {"width 65536", [](Bytes& b) { Put32(b, 18, 65536); }, -1, TLoadOutcome::WidthTooLarge, false, 65536, 0},
      {"width 2^31-1", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFFu); }, -1, TLoadOutcome::WidthTooLarge, false, 0x7FFFFFFF, 0},
      {"width before bit depth", [](Bytes& b) { Put32(b, 18, 70000); Put16(b, 28, 4); }, -1,
       TLoadOutcome::WidthTooLarge, false, 70000, 0},
      {"height 2001", [](Bytes& b) { Put32(b, 22, 2001); }, kHuge, TLoadOutcome::Loaded, true, 10, 2001},
      {"height 2001 needs its rows", [](Bytes& b) { Put32(b, 22, 2001); }, -1, TLoadOutcome::InputTruncated, true, 10, 2001},
      {"height 65536", [](Bytes& b) { Put32(b, 22, 65536); }, -1, TLoadOutcome::HeightTooLarge, true, 10, 65536},
      {"height 65540 is not 4", [](Bytes& b) { Put32(b, 22, 65540); }, -1, TLoadOutcome::HeightTooLarge, true, 10, 65540},
      {"top-down", [](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-4)); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"top-down 65535 rows", [](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-65535)); }, kHuge,
       TLoadOutcome::Loaded, true, 10, 65535},
      {"top-down 65536 rows", [](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-65536)); }, -1,
       TLoadOutcome::HeightTooLarge, true, 10, 65536},
      {"height -2^31", [](Bytes& b) { Put32(b, 22, 0x80000000u); }, -1, TLoadOutcome::NotBitmap, false, 10, 0},
      {"65535 x 32768 pixels", [](Bytes& b) { Put32(b, 18, 65535); Put32(b, 22, 32768); }, kHuge,
       TLoadOutcome::Loaded, true, 65535, 32768},
      {"65535 x 32769 pixels", [](Bytes& b) { Put32(b, 18, 65535); Put32(b, 22, 32769); }, kHuge,
       TLoadOutcome::TooManyPixels, true, 65535, 32769},
      {"pixel count before bit depth", [](Bytes& b) { Put32(b, 18, 65535); Put32(b, 22, 65535); Put16(b, 28, 4); }, -1,
       TLoadOutcome::TooManyPixels, true, 65535, 65535},
      {"24 bits needs rows of 32 bytes", [](Bytes& b) { Put16(b, 28, 24); }, -1, TLoadOutcome::InputTruncated, true, 10, 4},
      {"16 bits", [](Bytes& b) { Put16(b, 28, 16); }, kHuge, TLoadOutcome::NotEightBit, true, 10, 4},
      {"bit depth 0x0108", [](Bytes& b) { Put16(b, 28, 0x0108); }, -1, TLoadOutcome::NotEightBit, true, 10, 4},
      {"bit depth before compression", [](Bytes& b) { Put16(b, 28, 4); Put32(b, 30, 2); }, -1,
       TLoadOutcome::NotEightBit, true, 10, 4},
      {"RLE8", [](Bytes& b) { Put32(b, 30, 1); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"RLE8 data may be short", [](Bytes& b) { Put32(b, 30, 1); b.resize(1078); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"RLE8 must reach its offset", [](Bytes& b) { Put32(b, 30, 1); b.resize(1077); }, -1,
       TLoadOutcome::InputTruncated, true, 10, 4},
      {"RLE8 top-down", [](Bytes& b) { Put32(b, 30, 1); Put32(b, 22, static_cast<std::uint32_t>(-4)); }, -1,
       TLoadOutcome::Compressed, true, 10, 4},
      {"RLE4 on 8 bits", [](Bytes& b) { Put32(b, 30, 2); }, -1, TLoadOutcome::Compressed, true, 10, 4},
      {"bit fields on 8 bits", [](Bytes& b) { Put32(b, 30, 3); }, -1, TLoadOutcome::Compressed, true, 10, 4},
      {"RLE8 on 24 bits", [](Bytes& b) { Put16(b, 28, 24); Put32(b, 30, 1); }, kHuge, TLoadOutcome::Compressed, true, 10, 4},
      {"bit fields on 24 bits", [](Bytes& b) { Put16(b, 28, 24); Put32(b, 30, 3); }, kHuge, TLoadOutcome::Compressed, true, 10, 4},
      {"RLE8 on 32 bits", [](Bytes& b) { Put16(b, 28, 32); Put32(b, 30, 1); }, kHuge, TLoadOutcome::Compressed, true, 10, 4},
      {"last pixel missing", [](Bytes& b) { b.resize(b.size() - 3); }, -1, TLoadOutcome::InputTruncated, true, 10, 4},
      {"last row's alignment missing", [](Bytes& b) { b.resize(b.size() - 2); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"width 0", [](Bytes& b) { Put32(b, 18, 0); }, -1, TLoadOutcome::Loaded, true, 0, 4},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = SmallBitmap();
    c.edit(bytes);
    // Measured after the edit, which may have shortened the bytes. The -1 is replaced before the
    // cast, which would otherwise make it a huge size.
    const auto fileSize = static_cast<std::uint64_t>(c.fileSize < 0 ? static_cast<std::int64_t>(bytes.size()) : c.fileSize);
    // The header bytes and the file size are separate arguments, so the check for missing pixels
    // rests on the size given and not on the bytes handed over.
    const TBitmapLayout layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), fileSize);
    EXPECT_EQ(layout.outcome, c.outcome);
    EXPECT_EQ(layout.sizeRead, c.sizeRead);
    // A zero width in a failing case means not stated. The loaded case of width 0 is still
    // compared, thanks to the second condition.
    if (c.width != 0 || c.outcome == TLoadOutcome::Loaded) {
      EXPECT_EQ(layout.width, c.width);
    }
    // Where the size was not read, the height in the table is only a filler.
    if (c.sizeRead) {
      EXPECT_EQ(layout.height, c.height);
    }
  }
}

// In this 12-byte header width and height take two bytes each, so the later fields sit elsewhere
// than in the 40-byte one, and the palette has 3 bytes per entry.
TEST(BitmapLayout, ReadsTheOldCoreHeaderWithSixteenBitFields) {
  TBitmapRecipe recipe = NoisyBitmap(7, 3);
  recipe.infoHeaderSize = 12;
  Bytes bytes = EncodeBitmap(recipe);
  TBitmapLayout layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), bytes.size());
  EXPECT_EQ(layout.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(layout.width, 7);
  EXPECT_EQ(layout.height, 3);
  // 26 bytes of headers and 768 of palette put the pixels at byte 794.
  EXPECT_EQ(layout.pixelOffset, 14u + 12u + 256u * 3u);
  // Seven pixels of one byte, padded to a multiple of four.
  EXPECT_EQ(layout.rowStride, 8u);

  EXPECT_EQ(layout.pixelsPerMetreX, 0);  // the core header states none

  // The depth follows the 14-byte file header, the 4-byte header size and three 2-byte fields: 14
  // + 4 + 6 = 24.
  Put16(bytes, 24, 32);  // bit depth of the core header: 8 and 24 only
  layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), bytes.size());
  EXPECT_EQ(layout.outcome, TLoadOutcome::NotEightBit);

  // The header ends at byte 26, so half of the depth field is missing. The depth is still the
  // refused 32, which shows that completeness is checked before it.
  layout = ReadBitmapLayout(bytes.data(), 25, bytes.size());  // cut inside the core header
  EXPECT_EQ(layout.outcome, TLoadOutcome::InputTruncated);
}

// The pixels' place must follow the header's length and the palette actually written: a 124-byte
// header with 16 entries gives 14 + 124 + 64 = 202.
TEST(BitmapLayout, TakesThePixelOffsetOfLongerHeadersAndShortPalettes) {
  for (const std::uint32_t headerSize : {40u, 108u, 124u}) {
    for (const std::uint32_t paletteEntries : {256u, 16u, 0u}) {
      SCOPED_TRACE(::testing::Message() << "header " << headerSize << ", palette " << paletteEntries);
      TBitmapRecipe recipe = NoisyBitmap(5, 2);
      recipe.infoHeaderSize = headerSize;
      recipe.paletteEntries = paletteEntries;
      const Bytes bytes = EncodeBitmap(recipe);
      const TBitmapLayout layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), bytes.size());
      EXPECT_EQ(layout.outcome, TLoadOutcome::Loaded);
      EXPECT_EQ(layout.pixelOffset, 14u + headerSize + 4u * paletteEntries);
    }
  }
}

// The palette lies after the information header: the colours-used count of
// entries, 256 when that count is 0 or above 256, always 256 of 3 bytes in
// the core header; never more than fit before the pixel data.
TEST(BitmapLayout, FindsThePaletteItsHeaderStates) {
  // The colours-used count lies 32 bytes into the information header, at 14 + 32 = 46. The bytes
  // are taken by value, so the palette written stays as it was and only the stated count changes.
  auto withColoursUsed = [](Bytes bytes, std::uint32_t used) {
    for (int i = 0; i < 4; ++i) bytes[46 + i] = static_cast<std::uint8_t>(used >> (8 * i));
    return bytes;
  };
  // Builds entries whose red, green and blue differ by one, so that swapped components or a wrong
  // entry size show up in the comparison.
  auto recipeOf = [](std::uint32_t headerSize, std::uint32_t entries) {
    TBitmapRecipe recipe = NoisyBitmap(5, 2);
    recipe.infoHeaderSize = headerSize;
    recipe.paletteEntries = entries;
    for (std::uint32_t i = 0; i < entries; ++i) {
      // The conversion to a byte wraps: entry 255 becomes 255, 0, 1, which the remainders in the
      // checks below follow.
      recipe.palette.push_back({std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2)});
    }
    return recipe;
  };
  // With 16 entries written the pixels start at 54 + 64 = 118, so a count of 0, meaning 256, is
  // cut to (118 - 54) / 4 = 16. A count of 3 is taken as it stands, although 16 would fit.
  const struct {
    const char* name;
    Bytes bytes;
    std::uint64_t offset;
    std::uint32_t entries;
    std::uint32_t entryBytes;
  } cases[] = {
      {"40-byte header, 256 entries", EncodeBitmap(recipeOf(40, 256)), 54, 256, 4},
      {"124-byte header, 16 entries", EncodeBitmap(recipeOf(124, 16)), 138, 16, 4},
      {"core header", EncodeBitmap(recipeOf(12, 256)), 26, 256, 3},
      {"count 0: 256, as far as the pixels allow", withColoursUsed(EncodeBitmap(recipeOf(40, 16)), 0), 54, 16, 4},
      {"count above 256: 256", withColoursUsed(EncodeBitmap(recipeOf(40, 256)), 300), 54, 256, 4},
      {"count 3 of 16 written", withColoursUsed(EncodeBitmap(recipeOf(40, 16)), 3), 54, 3, 4},
  };
  for (const auto& palette : cases) {
    SCOPED_TRACE(palette.name);
    const TBitmapLayout layout = ReadBitmapLayout(palette.bytes.data(), palette.bytes.size(), palette.bytes.size());
    ASSERT_EQ(layout.outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(layout.paletteOffset, palette.offset);
    EXPECT_EQ(layout.paletteEntries, palette.entries);
    EXPECT_EQ(layout.paletteEntryBytes, palette.entryBytes);
    const std::vector<TPaletteEntry> entries =
        BitmapPaletteOf(palette.bytes.data() + layout.paletteOffset, palette.bytes.size() - layout.paletteOffset, layout);
    // The loop below compares only the entries returned, so a short palette has to be stopped
    // here.
    ASSERT_EQ(entries.size(), palette.entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].red, i % 256);
      EXPECT_EQ(entries[i].green, (i + 1) % 256);
      EXPECT_EQ(entries[i].blue, (i + 2) % 256);
    }
  }
}

// Passes no more than the first kHeaderBytesRead bytes but the file's full length, so missing
// pixels show even when the header bytes are complete.
TBitmapLayout LayoutOf(const Bytes& bytes) {
  return ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), bytes.size());
}

// Each accepted form on a 10 x 4 file from the writer: its row stride, where
// it goes, and the shortest file that still holds every pixel.
TEST(BitmapLayout, RecordsTheFormItsStrideAndWhereItGoes) {
  // Strides are rounded up to four bytes: 10 pixels of 3 bytes take 30, so 32, and 2001 single
  // bytes take 2004. Of the forms listed, only 8 bits at up to 2000 columns fits the store.
  const struct {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;
    std::uint32_t headerSize;
    std::int32_t width;
    TBitmapForm form;
    std::uint64_t rowStride;
    std::size_t missingAlignment;  // bytes after the last pixel
    bool fitsStore;
  } forms[] = {
      {"8 bits", 8, 0, 40, 10, TBitmapForm::Indexed8, 12, 2, true},
      {"8 bits, 2000 wide", 8, 0, 40, 2000, TBitmapForm::Indexed8, 2000, 0, true},
      {"8 bits, 2001 wide", 8, 0, 40, 2001, TBitmapForm::Indexed8, 2004, 3, false},
      {"24 bits", 24, 0, 40, 10, TBitmapForm::Bgr24, 32, 2, false},
      {"24 bits, core header", 24, 0, 12, 10, TBitmapForm::Bgr24, 32, 2, false},
      {"32 bits", 32, 0, 40, 10, TBitmapForm::Bgrx32, 40, 0, false},
      {"32-bit bit fields", 32, 3, 40, 10, TBitmapForm::Bitfields32, 40, 0, false},
      {"32-bit bit fields, 124-byte header", 32, 3, 124, 10, TBitmapForm::Bitfields32, 40, 0, false},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    TBitmapRecipe recipe = NoisyBitmap(form.width, 4);
    recipe.bitsPerPixel = form.bits;
    recipe.compression = form.compression;
    recipe.infoHeaderSize = form.headerSize;
    // Only the 8-bit form is written with a palette; in the others the pixels follow the headers
    // or masks.
    recipe.paletteEntries = form.bits == 8 ? 256 : 0;
    Bytes bytes = EncodeBitmap(recipe);
    TBitmapLayout layout = LayoutOf(bytes);
    EXPECT_EQ(layout.outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(layout.form, form.form);
    EXPECT_EQ(layout.rowStride, form.rowStride);
    EXPECT_EQ(FitsImageStore(layout), form.fitsStore);
    // The last row's alignment is not required: for 8 bits at 10 x 4 that is 1126 - 2 = 1124
    // bytes.
    EXPECT_EQ(bytes.size() - form.missingAlignment, RequiredFileSize(layout));
    // Cuts to exactly the required size, which must still load; the single byte removed next
    // belongs to the last pixel and must make the file too short.
    bytes.resize(bytes.size() - form.missingAlignment);
    EXPECT_EQ(LayoutOf(bytes).outcome, TLoadOutcome::Loaded);
    bytes.pop_back();
    EXPECT_EQ(LayoutOf(bytes).outcome, TLoadOutcome::InputTruncated);
  }
}

// Run-length data must never be sent to the store, whatever its dimensions, so both a wide and a
// small image are tried.
TEST(BitmapLayout, RunLengthDataIsAlwaysStreamed) {
  TBitmapRecipe recipe = NoisyBitmap(2001, 3);
  recipe.compression = 1;
  const Bytes bytes = EncodeBitmap(recipe);
  const TBitmapLayout layout = LayoutOf(bytes);
  EXPECT_EQ(layout.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(layout.form, TBitmapForm::Rle8);
  EXPECT_FALSE(FitsImageStore(layout));
  // Uncompressed, a 10 x 4 image does fit the store, so here the form alone decides.
  recipe = NoisyBitmap(10, 4);
  recipe.compression = 1;
  EXPECT_FALSE(FitsImageStore(LayoutOf(EncodeBitmap(recipe)))) << "RLE8 is always streamed";
}

// Each mask must be one run of eight bits; the masks sit at byte 54, after a
// 40-byte header or inside a longer one.
TEST(BitmapLayout, BitFieldsNeedThreeEightBitMasks) {
  // A mask may start at any bit and the colours may come in any order: 0x00000FF0 covers bits 4 to
  // 11, across two bytes. Eight bits in two groups, as in 0x0000F00F, are refused, and so is an
  // empty mask.
  const struct {
    const char* name;
    std::uint32_t red, green, blue;
    TLoadOutcome outcome;
  } cases[] = {
      {"usual order", 0x00FF0000u, 0x0000FF00u, 0x000000FFu, TLoadOutcome::Loaded},
      {"top byte, any order", 0x000000FFu, 0xFF000000u, 0x00FF0000u, TLoadOutcome::Loaded},
      {"straddling bytes", 0x00000FF0u, 0x0FF00000u, 0x000FF000u, TLoadOutcome::Loaded},
      {"seven bits", 0x00FE0000u, 0x0000FF00u, 0x000000FFu, TLoadOutcome::NotEightBit},
      {"nine bits", 0x00FF0000u, 0x0001FF00u, 0x000000FFu, TLoadOutcome::NotEightBit},
      {"split run", 0x00FF0000u, 0x0000FF00u, 0x0000F00Fu, TLoadOutcome::NotEightBit},
      {"no blue", 0x00FF0000u, 0x0000FF00u, 0, TLoadOutcome::NotEightBit},
  };
  for (const std::uint32_t headerSize : {40u, 108u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", header " << headerSize);
      TBitmapRecipe recipe = NoisyBitmap(6, 3);
      recipe.bitsPerPixel = 32;
      recipe.compression = 3;
      recipe.infoHeaderSize = headerSize;
      recipe.paletteEntries = 0;
      recipe.redMask = c.red;
      recipe.greenMask = c.green;
      recipe.blueMask = c.blue;
      // The three masks take bytes 54 to 65, so the call with only 60 bytes ends inside the green
      // one. It must report the cut even for masks that would be refused, so completeness comes
      // first here too.
      const Bytes bytes = EncodeBitmap(recipe);
      const TBitmapLayout layout = LayoutOf(bytes);
      EXPECT_EQ(layout.outcome, c.outcome);
      // A refused layout makes no promise about its masks, so they are compared only when loaded.
      if (c.outcome == TLoadOutcome::Loaded) {
        EXPECT_EQ(layout.redMask, c.red);
        EXPECT_EQ(layout.greenMask, c.green);
        EXPECT_EQ(layout.blueMask, c.blue);
      }
      // Masks cut off: the file ends inside them.
      EXPECT_EQ(ReadBitmapLayout(bytes.data(), 60, bytes.size()).outcome, TLoadOutcome::InputTruncated);
    }
  }
}

// The fields are signed, so 0xFFFFFFFF reads as -1 and 0x80000000 as -2^31, and both become 0, the
// value for none stated. Each axis is judged alone: 0 and 1 stay 0 and 1.
TEST(BitmapLayout, ReadsTheResolutionOnlyWhenPositive) {
  const struct {
    std::uint32_t x, y;
    std::int32_t expectedX, expectedY;
  } cases[] = {{2835, 11811, 2835, 11811}, {0, 1, 0, 1}, {0xFFFFFFFFu, 0x80000000u, 0, 0}, {0x7FFFFFFFu, 5, 0x7FFFFFFF, 5}};
  for (const auto& c : cases) {
    Bytes bytes = SmallBitmap();
    // The two fields lie 24 and 28 bytes into the information header, which starts at byte 14.
    Put32(bytes, 38, c.x);
    Put32(bytes, 42, c.y);
    const TBitmapLayout layout = LayoutOf(bytes);
    EXPECT_EQ(layout.pixelsPerMetreX, c.expectedX) << c.x;
    EXPECT_EQ(layout.pixelsPerMetreY, c.expectedY) << c.y;
    // The conversion to the image's general description must pass both values on unchanged, zeros
    // included.
    const TImageInfo info = ImageInfoOf(layout);
    EXPECT_EQ(info.pixelsPerMetreX, c.expectedX);
    EXPECT_EQ(info.pixelsPerMetreY, c.expectedY);
  }
}

}  // namespace
}  // namespace mottlex

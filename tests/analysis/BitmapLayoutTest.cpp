// The header checks, each on a few patched bytes of a real 8-bit bitmap.
#include "BitmapHeader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "BitmapWriter.h"

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A 10 x 4 bitmap: offset 1078, rows of 12 bytes.
Bytes SmallBitmap() { return EncodeBitmap(NoisyBitmap(10, 4)); }

struct TLayoutCase {
  const char* name;
  std::function<void(Bytes&)> edit;  // applied to SmallBitmap()
  std::int64_t fileSize;             // -1: the edited bytes' own length
  TLoadOutcome outcome;
  bool sizeRead;
  std::int32_t width;
  std::int32_t height;
};

void Keep(Bytes&) {}

TEST(BitmapLayout, ChecksRunInOrderAndTheFirstFailureDecides) {
  constexpr std::int64_t kHuge = std::int64_t{1} << 40;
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
      {"width 2001", [](Bytes& b) { Put32(b, 18, 2001); }, -1, TLoadOutcome::WidthTooLarge, false, 2001, 0},
      {"width 65636 is not 100", [](Bytes& b) { Put32(b, 18, 65636); }, -1, TLoadOutcome::WidthTooLarge, false, 65636, 0},
      {"width before bit depth", [](Bytes& b) { Put32(b, 18, 3000); Put16(b, 28, 24); }, -1,
       TLoadOutcome::WidthTooLarge, false, 3000, 0},
      {"height 2001", [](Bytes& b) { Put32(b, 22, 2001); }, -1, TLoadOutcome::HeightTooLarge, true, 10, 2001},
      {"height 65540 is not 4", [](Bytes& b) { Put32(b, 22, 65540); }, -1, TLoadOutcome::HeightTooLarge, true, 10, 65540},
      {"top-down", [](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-4)); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"top-down 2001 rows", [](Bytes& b) { Put32(b, 22, static_cast<std::uint32_t>(-2001)); }, -1,
       TLoadOutcome::HeightTooLarge, true, 10, 2001},
      {"height -2^31", [](Bytes& b) { Put32(b, 22, 0x80000000u); }, -1, TLoadOutcome::NotBitmap, false, 10, 0},
      {"24 bits", [](Bytes& b) { Put16(b, 28, 24); }, -1, TLoadOutcome::NotEightBit, true, 10, 4},
      {"bit depth 0x0108", [](Bytes& b) { Put16(b, 28, 0x0108); }, -1, TLoadOutcome::NotEightBit, true, 10, 4},
      {"bit depth before compression", [](Bytes& b) { Put16(b, 28, 4); Put32(b, 30, 2); }, -1,
       TLoadOutcome::NotEightBit, true, 10, 4},
      {"RLE8", [](Bytes& b) { Put32(b, 30, 1); }, -1, TLoadOutcome::Compressed, true, 10, 4},
      {"last pixel missing", [](Bytes& b) { b.resize(b.size() - 3); }, -1, TLoadOutcome::InputTruncated, true, 10, 4},
      {"last row's alignment missing", [](Bytes& b) { b.resize(b.size() - 2); }, -1, TLoadOutcome::Loaded, true, 10, 4},
      {"width 0", [](Bytes& b) { Put32(b, 18, 0); }, -1, TLoadOutcome::Loaded, true, 0, 4},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = SmallBitmap();
    c.edit(bytes);
    const auto fileSize = static_cast<std::uint64_t>(c.fileSize < 0 ? static_cast<std::int64_t>(bytes.size()) : c.fileSize);
    const TBitmapLayout layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), fileSize);
    EXPECT_EQ(layout.outcome, c.outcome);
    EXPECT_EQ(layout.sizeRead, c.sizeRead);
    if (c.width != 0 || c.outcome == TLoadOutcome::Loaded) {
      EXPECT_EQ(layout.width, c.width);
    }
    if (c.sizeRead) {
      EXPECT_EQ(layout.height, c.height);
    }
  }
}

TEST(BitmapLayout, ReadsTheOldCoreHeaderWithSixteenBitFields) {
  TBitmapRecipe recipe = NoisyBitmap(7, 3);
  recipe.infoHeaderSize = 12;
  Bytes bytes = EncodeBitmap(recipe);
  TBitmapLayout layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), bytes.size());
  EXPECT_EQ(layout.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(layout.width, 7);
  EXPECT_EQ(layout.height, 3);
  EXPECT_EQ(layout.pixelOffset, 14u + 12u + 256u * 3u);
  EXPECT_EQ(layout.rowStride, 8u);

  Put16(bytes, 24, 24);  // bit depth of the core header
  layout = ReadBitmapLayout(bytes.data(), std::min(bytes.size(), kHeaderBytesRead), bytes.size());
  EXPECT_EQ(layout.outcome, TLoadOutcome::NotEightBit);

  layout = ReadBitmapLayout(bytes.data(), 25, bytes.size());  // cut inside the core header
  EXPECT_EQ(layout.outcome, TLoadOutcome::InputTruncated);
}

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

}  // namespace
}  // namespace mottlex

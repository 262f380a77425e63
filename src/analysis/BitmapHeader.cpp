/*
 * Turns the first bytes of a BMP file into a layout: size, row order, pixel offset and row stride.
 * The checks run in a fixed order and the first that fails decides the outcome, with the fields
 * read so far kept in the layout. Each length check comes before the reads that depend on it, and
 * the file size is compared last, once the stride is known.
 */
#include "BitmapHeader.h"

#include <cstdlib>
#include <limits>

namespace mottlex {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // old bitmaps: 16-bit fields
constexpr std::uint32_t kInfoHeaderMinSize = 40;

// Built byte by byte, low byte first, so neither alignment nor the host's byte order matters.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// Bytes of the headers the loader needs for a given information header size.
std::size_t NeededHeaderBytes(std::uint32_t infoSize) {
  // 26 bytes for the old header, 54 for the others; fields past the first 40 bytes of a longer
  // header are not read.
  if (infoSize == kCoreHeaderSize) return kFileHeaderSize + kCoreHeaderSize;
  if (infoSize >= kInfoHeaderMinSize) return kFileHeaderSize + kInfoHeaderMinSize;
  return kFileHeaderSize + 4;  // enough to see that the size is wrong
}

TBitmapLayout Fail(TBitmapLayout layout, TLoadOutcome outcome) {
  layout.outcome = outcome;
  return layout;
}

}  // namespace

TBitmapLayout ReadBitmapLayout(const std::uint8_t* bytes, std::size_t available,
                               std::uint64_t fileSize) {
  TBitmapLayout layout;
  if (available < 2 || bytes[0] != 'B' || bytes[1] != 'M') return Fail(layout, TLoadOutcome::NotBitmap);
  if (available < kFileHeaderSize + 4) return Fail(layout, TLoadOutcome::InputTruncated);

  const std::uint32_t infoSize = U32(bytes + 14);
  if (available < NeededHeaderBytes(infoSize)) return Fail(layout, TLoadOutcome::InputTruncated);
  const bool core = infoSize == kCoreHeaderSize;
  if (!core && infoSize < kInfoHeaderMinSize) return Fail(layout, TLoadOutcome::NotBitmap);
  layout.pixelOffset = U32(bytes + 10);
  // The sum is 64-bit, so a huge infoSize cannot wrap round and pass.
  if (layout.pixelOffset < kFileHeaderSize + std::uint64_t{infoSize}) {
    return Fail(layout, TLoadOutcome::NotBitmap);
  }

  const std::int32_t width = core ? U16(bytes + 18) : S32(bytes + 18);
  if (width < 0) return Fail(layout, TLoadOutcome::NotBitmap);
  layout.width = width;
  if (width > kMaxImageSide) return Fail(layout, TLoadOutcome::WidthTooLarge);

  const std::int32_t storedHeight = core ? U16(bytes + 20) : S32(bytes + 22);
  // A negative height marks a top-down bitmap; -2^31 has no 32-bit magnitude.
  if (storedHeight == std::numeric_limits<std::int32_t>::min()) return Fail(layout, TLoadOutcome::NotBitmap);
  // The minimum is ruled out above because std::abs could not represent its magnitude.
  layout.height = std::abs(storedHeight);
  layout.topDown = storedHeight < 0;
  layout.sizeRead = true;
  if (layout.height > kMaxImageSide) return Fail(layout, TLoadOutcome::HeightTooLarge);

  const std::uint16_t bitsPerPixel = core ? U16(bytes + 24) : U16(bytes + 28);
  if (bitsPerPixel != 8) return Fail(layout, TLoadOutcome::NotEightBit);
  if (!core && U32(bytes + 30) != 0) return Fail(layout, TLoadOutcome::Compressed);

  // Rows are padded to a multiple of 4 bytes: width 5 gives 8 / 4 * 4 = 8.
  layout.rowStride = (static_cast<std::uint64_t>(layout.width) + 3) / 4 * 4;
  if (fileSize < RequiredFileSize(layout)) return Fail(layout, TLoadOutcome::InputTruncated);
  layout.outcome = TLoadOutcome::Loaded;
  return layout;
}

// The last row may lack its padding: offset 1078, width 5 and height 3 need 1078 + 8 * 2 + 5 =
// 1099 bytes. Without the early return, a height of 0 would wrap in the unsigned arithmetic.
std::uint64_t RequiredFileSize(const TBitmapLayout& layout) {
  if (layout.width == 0 || layout.height == 0) return layout.pixelOffset;
  return layout.pixelOffset + layout.rowStride * static_cast<std::uint64_t>(layout.height - 1) +
         static_cast<std::uint64_t>(layout.width);
}

}  // namespace mottlex

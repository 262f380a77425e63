/*
 * Decides a bitmap's outcome from its header bytes in one chain of checks, each returning at the
 * first failure with the fields filled so far. The order matters: a length check comes before the
 * bytes it covers are read, and later arithmetic relies on ranges settled earlier. The palette is
 * read last, once the pixel offset and the file's length have passed, and then decides whether the
 * image is streamed.
 */
#include "ReferenceLayout.h"

#include <cstdio>
#include <cstdlib>

namespace mottlex::fuzz {
namespace {

// Goes from the last byte down, so bytes 01 02 give 2 * 256 + 1 = 513. The caller makes sure that
// count bytes are there.
std::uint64_t LittleEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value * 256 + bytes[i];
  return value;
}

// The result is 64 bits wide so that even -2^31 can be negated; FF FF FF FF gives -1.
std::int64_t Signed32(const std::uint8_t* bytes) {
  const std::uint64_t value = LittleEndian(bytes, 4);
  return value >= 0x80000000u ? static_cast<std::int64_t>(value) - 0x100000000LL : static_cast<std::int64_t>(value);
}

// Counted bit by bit: ones, and where they start and end.
bool EightOnesInARow(std::uint32_t mask) {
  int ones = 0;
  int lowest = -1;
  int highest = -1;
  for (int bit = 0; bit < 32; ++bit) {
    if ((mask >> bit & 1) == 0) continue;
    ++ones;
    if (lowest < 0) lowest = bit;
    highest = bit;
  }
  // Both tests are needed: 0x81 spans 8 bits with two ones, and 0x17F has eight ones with a gap.
  // 0x1FE passes, from bit 1 to bit 8.
  return ones == 8 && highest - lowest == 7;
}

// The palette as the file holds it, and whether entry i is gray i throughout.
void ReadPalette(const std::uint8_t* bytes, std::size_t available, bool core, std::uint64_t infoSize,
                 TReferenceLayout& layout) {
  const std::uint64_t entryBytes = core ? 3 : 4;
  const std::uint64_t used = core ? 0 : LittleEndian(bytes + 46, 4);
  const std::uint64_t stated = used == 0 || used > 256 ? 256 : used;
  const std::uint64_t start = 14 + infoSize;
  // Cannot wrap, as the caller has refused an offset below 14 + infoSize. Division drops a partial
  // entry: offset 1078 after a 40-byte header leaves 1024 bytes, 256 entries of 4.
  const std::uint64_t room = (layout.pixelOffset - start) / entryBytes;
  for (std::uint64_t i = 0; i < stated && i < room && start + (i + 1) * entryBytes <= available; ++i) {
    const std::uint8_t* entry = bytes + start + i * entryBytes;
    // The file stores blue, green, red; the layout keeps red first.
    layout.palette.push_back({entry[2], entry[1], entry[0]});
    const bool identity = entry[0] == i && entry[1] == i && entry[2] == i;
    layout.identityPalette = layout.identityPalette && identity;
  }
}

TReferenceLayout Ending(TReferenceLayout layout, TLoadOutcome outcome) {
  layout.outcome = outcome;
  return layout;
}

}  // namespace

TReferenceLayout ReferenceLayoutOf(const std::uint8_t* bytes, std::size_t available, std::uint64_t fileSize) {
  TReferenceLayout layout;
  if (available < 2 || bytes[0] != 'B' || bytes[1] != 'M') return Ending(layout, TLoadOutcome::NotBitmap);
  if (available < 18) return Ending(layout, TLoadOutcome::InputTruncated);

  const std::uint64_t infoSize = LittleEndian(bytes + 14, 4);
  const bool core = infoSize == 12;
  // 14 bytes of file header plus 12 or 40. Any other size needs only the 18 bytes already checked,
  // so it ends as NotBitmap and not as truncated.
  const std::size_t headerBytes = core ? 26 : infoSize >= 40 ? 54 : 18;
  if (available < headerBytes) return Ending(layout, TLoadOutcome::InputTruncated);
  if (!core && infoSize < 40) return Ending(layout, TLoadOutcome::NotBitmap);
  layout.pixelOffset = LittleEndian(bytes + 10, 4);
  if (layout.pixelOffset < 14 + infoSize) return Ending(layout, TLoadOutcome::NotBitmap);

  const std::int64_t width = core ? static_cast<std::int64_t>(LittleEndian(bytes + 18, 2)) : Signed32(bytes + 18);
  if (width < 0) return Ending(layout, TLoadOutcome::NotBitmap);
  // Stored before the limit is checked, so a too wide image still reports its width, though
  // sizeKnown is not yet set.
  layout.width = static_cast<std::int32_t>(width);
  if (width > 65535) return Ending(layout, TLoadOutcome::WidthTooLarge);

  const std::int64_t height = core ? static_cast<std::int64_t>(LittleEndian(bytes + 20, 2)) : Signed32(bytes + 22);
  const std::int64_t rows = height < 0 ? -height : height;
  // Only a height of -2^31 gets here: its absolute value does not fit the 32-bit field.
  if (rows > 0x7FFFFFFF) return Ending(layout, TLoadOutcome::NotBitmap);
  layout.height = static_cast<std::int32_t>(rows);
  layout.topDown = height < 0;
  layout.sizeKnown = true;
  if (rows > 65535) return Ending(layout, TLoadOutcome::HeightTooLarge);
  // Both sides are at most 65535 by now, so the 64-bit product cannot overflow.
  if (width * rows > 2147483647) return Ending(layout, TLoadOutcome::TooManyPixels);

  const std::uint64_t bits = LittleEndian(bytes + (core ? 24 : 28), 2);
  const std::uint64_t compression = core ? 0 : LittleEndian(bytes + 30, 4);
  layout.bitsPerPixel = static_cast<int>(bits);
  if (core && bits != 8 && bits != 24) return Ending(layout, TLoadOutcome::NotEightBit);
  if (bits != 8 && bits != 24 && bits != 32) return Ending(layout, TLoadOutcome::NotEightBit);
  const bool plain = compression == 0;
  layout.runLength = bits == 8 && compression == 1;
  layout.bitfields = bits == 32 && compression == 3;
  if (!plain && !layout.runLength && !layout.bitfields) return Ending(layout, TLoadOutcome::Compressed);
  if (layout.runLength && layout.topDown) return Ending(layout, TLoadOutcome::Compressed);
  if (layout.bitfields) {
    // Three masks of 4 bytes from byte 54 end at 66, and an alpha mask ends at 70. Byte 54
    // directly follows a 40-byte header and lies inside a longer one, so one offset serves both.
    if (available < 66) return Ending(layout, TLoadOutcome::InputTruncated);
    // Headers of 56 bytes and more hold an alpha mask after the colour masks.
    if (infoSize >= 56 && available < 70) return Ending(layout, TLoadOutcome::InputTruncated);
    if (infoSize >= 56) layout.alphaMask = static_cast<std::uint32_t>(LittleEndian(bytes + 66, 4));
    for (int channel = 0; channel < 3; ++channel) {
      const auto mask = static_cast<std::uint32_t>(LittleEndian(bytes + 54 + 4 * channel, 4));
      layout.masks[channel] = mask;
      if (!EightOnesInARow(mask)) return Ending(layout, TLoadOutcome::NotEightBit);
    }
  }

  const std::uint64_t bytesPerPixel = layout.runLength ? 0 : bits / 8;
  layout.rowStride = (static_cast<std::uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
  // The last row needs no padding: 5 x 2 pixels of 24 bits at offset 54 end at 54 + 16 + 15 = 85.
  // Empty images are set apart because rows - 1 would wrap for zero rows.
  const std::uint64_t lastPixelEnd =
      width == 0 || rows == 0 || layout.runLength
          ? layout.pixelOffset
          : layout.pixelOffset + layout.rowStride * static_cast<std::uint64_t>(rows - 1) +
                static_cast<std::uint64_t>(width) * bytesPerPixel;
  if (fileSize < lastPixelEnd) return Ending(layout, TLoadOutcome::InputTruncated);
  if (bits == 8) ReadPalette(bytes, available, core, infoSize, layout);
  layout.fitsStore = bits == 8 && !layout.runLength && width <= 2000 && rows <= 2000;
  // A small 8-bit image with another palette has both fitsStore and streamed set.
  layout.streamed = !layout.fitsStore || !layout.identityPalette;
  return Ending(layout, TLoadOutcome::Loaded);
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "mottlex fuzz: broken rule: %s\n", what);
  std::abort();
}

}  // namespace mottlex::fuzz

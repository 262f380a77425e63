#include "decode/BitmapHeader.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "image/ImageStore.h"

namespace mottlex {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // old bitmaps: 16-bit fields
constexpr std::uint32_t kInfoHeaderMinSize = 40;
constexpr std::size_t kMasksOffset = 54;  // after a 40-byte header, or inside a longer one
constexpr std::size_t kMasksEnd = kMasksOffset + 12;
// The alpha mask follows the colour masks inside headers of this size or more.
constexpr std::uint32_t kHeaderWithAlphaMask = 56;
constexpr std::size_t kAlphaMaskEnd = kMasksEnd + 4;

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kBitfields = 3;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// Bytes of the headers the loader needs for a given information header size.
std::size_t NeededHeaderBytes(std::uint32_t infoSize) {
  if (infoSize == kCoreHeaderSize) return kFileHeaderSize + kCoreHeaderSize;
  if (infoSize >= kInfoHeaderMinSize) return kFileHeaderSize + kInfoHeaderMinSize;
  return kFileHeaderSize + 4;  // enough to see that the size is wrong
}

TBitmapLayout Fail(TBitmapLayout layout, TLoadOutcome outcome) {
  layout.outcome = outcome;
  return layout;
}

// A channel the samples can be read from: eight bits in one run.
bool IsEightBitChannel(std::uint32_t mask) {
  return mask != 0 && mask >> std::countr_zero(mask) == 0xFF;
}

// The form of an 8-, 24- or 32-bit bitmap, or the reason it is refused.
TLoadOutcome FormOf(std::uint16_t bitsPerPixel, std::uint32_t compression, TBitmapForm& form) {
  if (bitsPerPixel == 8 && compression == kUncompressed) form = TBitmapForm::Indexed8;
  else if (bitsPerPixel == 8 && compression == kRunLength8) form = TBitmapForm::Rle8;
  else if (bitsPerPixel == 24 && compression == kUncompressed) form = TBitmapForm::Bgr24;
  else if (bitsPerPixel == 32 && compression == kUncompressed) form = TBitmapForm::Bgrx32;
  else if (bitsPerPixel == 32 && compression == kBitfields) form = TBitmapForm::Bitfields32;
  else if (bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32) return TLoadOutcome::Compressed;
  else return TLoadOutcome::NotEightBit;
  return TLoadOutcome::Loaded;
}

// Bit depth, compression and masks; Loaded when the form is one we read.
// An alpha mask is read where the header holds one; the rows tell whether
// every pixel is opaque.
TLoadOutcome ReadForm(const std::uint8_t* bytes, std::size_t available, std::uint32_t infoSize, bool core,
                      TBitmapLayout& layout) {
  if (core) {
    const std::uint16_t bitsPerPixel = U16(bytes + 24);
    if (bitsPerPixel != 8 && bitsPerPixel != 24) return TLoadOutcome::NotEightBit;
    return FormOf(bitsPerPixel, kUncompressed, layout.form);
  }
  const TLoadOutcome outcome = FormOf(U16(bytes + 28), U32(bytes + 30), layout.form);
  if (outcome != TLoadOutcome::Loaded) return outcome;
  // The format has no top-down run-length data.
  if (layout.form == TBitmapForm::Rle8 && layout.topDown) return TLoadOutcome::Compressed;
  if (layout.form != TBitmapForm::Bitfields32) return TLoadOutcome::Loaded;
  if (available < kMasksEnd) return TLoadOutcome::InputTruncated;
  layout.redMask = U32(bytes + kMasksOffset);
  layout.greenMask = U32(bytes + kMasksOffset + 4);
  layout.blueMask = U32(bytes + kMasksOffset + 8);
  if (infoSize >= kHeaderWithAlphaMask) {
    if (available < kAlphaMaskEnd) return TLoadOutcome::InputTruncated;
    layout.alphaMask = U32(bytes + kMasksEnd);
  }
  const bool eightBitChannels =
      IsEightBitChannel(layout.redMask) && IsEightBitChannel(layout.greenMask) && IsEightBitChannel(layout.blueMask);
  return eightBitChannels ? TLoadOutcome::Loaded : TLoadOutcome::NotEightBit;
}

std::int32_t Resolution(const std::uint8_t* field) { return std::max(S32(field), 0); }

// An 8-bit palette holds the colours-used count of entries, or all 256 when
// that count is 0 (or more than 256); the old core header has no such count.
// Entries that would run into the pixel data are not there.
void PlacePalette(const std::uint8_t* bytes, bool core, std::uint32_t infoSize, TBitmapLayout& layout) {
  if (layout.form != TBitmapForm::Indexed8 && layout.form != TBitmapForm::Rle8) return;
  constexpr std::uint32_t kFullPalette = 256;
  const std::uint32_t used = core ? 0 : U32(bytes + 46);
  const std::uint32_t stated = used == 0 || used > kFullPalette ? kFullPalette : used;
  layout.paletteEntryBytes = core ? 3 : 4;
  layout.paletteOffset = kFileHeaderSize + std::uint64_t{infoSize};
  const std::uint64_t room = (layout.pixelOffset - layout.paletteOffset) / layout.paletteEntryBytes;
  layout.paletteEntries = static_cast<std::uint32_t>(std::min<std::uint64_t>(stated, room));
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
  if (layout.pixelOffset < kFileHeaderSize + std::uint64_t{infoSize}) {
    return Fail(layout, TLoadOutcome::NotBitmap);
  }

  const std::int32_t width = core ? U16(bytes + 18) : S32(bytes + 18);
  if (width < 0) return Fail(layout, TLoadOutcome::NotBitmap);
  layout.width = width;
  if (width > kMaxStreamSide) return Fail(layout, TLoadOutcome::WidthTooLarge);

  const std::int32_t storedHeight = core ? U16(bytes + 20) : S32(bytes + 22);
  // A negative height marks a top-down bitmap; -2^31 has no 32-bit magnitude.
  if (storedHeight == std::numeric_limits<std::int32_t>::min()) return Fail(layout, TLoadOutcome::NotBitmap);
  layout.height = std::abs(storedHeight);
  layout.topDown = storedHeight < 0;
  layout.sizeRead = true;
  if (layout.height > kMaxStreamSide) return Fail(layout, TLoadOutcome::HeightTooLarge);
  if (std::int64_t{layout.width} * layout.height > kMaxPixels) return Fail(layout, TLoadOutcome::TooManyPixels);

  const TLoadOutcome form = ReadForm(bytes, available, infoSize, core, layout);
  if (form != TLoadOutcome::Loaded) return Fail(layout, form);
  if (!core) {
    layout.pixelsPerMetreX = Resolution(bytes + 38);
    layout.pixelsPerMetreY = Resolution(bytes + 42);
  }
  PlacePalette(bytes, core, infoSize, layout);

  const std::uint64_t rowBytes = static_cast<std::uint64_t>(layout.width) * BytesPerPixel(layout.form);
  layout.rowStride = (rowBytes + 3) / 4 * 4;
  if (fileSize < RequiredFileSize(layout)) return Fail(layout, TLoadOutcome::InputTruncated);
  layout.outcome = TLoadOutcome::Loaded;
  return layout;
}

std::uint32_t BytesPerPixel(TBitmapForm form) {
  switch (form) {
    case TBitmapForm::Indexed8:
      return 1;
    case TBitmapForm::Bgr24:
      return 3;
    case TBitmapForm::Bgrx32:
    case TBitmapForm::Bitfields32:
      return 4;
    case TBitmapForm::Rle8:
      break;
  }
  return 0;
}

std::uint64_t RequiredFileSize(const TBitmapLayout& layout) {
  if (layout.width == 0 || layout.height == 0 || layout.form == TBitmapForm::Rle8) return layout.pixelOffset;
  return layout.pixelOffset + layout.rowStride * static_cast<std::uint64_t>(layout.height - 1) +
         static_cast<std::uint64_t>(layout.width) * BytesPerPixel(layout.form);
}

std::vector<TPaletteEntry> BitmapPaletteOf(const std::uint8_t* bytes, std::size_t available,
                                           const TBitmapLayout& layout) {
  const std::size_t count = std::min<std::size_t>(layout.paletteEntries, available / layout.paletteEntryBytes);
  std::vector<TPaletteEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = bytes + i * layout.paletteEntryBytes;
    entries[i] = {.red = entry[2], .green = entry[1], .blue = entry[0]};
  }
  return entries;
}

bool FitsImageStore(const TBitmapLayout& layout) {
  return layout.form == TBitmapForm::Indexed8 && layout.width <= kMaxImageSide && layout.height <= kMaxImageSide;
}

TImageInfo ImageInfoOf(const TBitmapLayout& layout) {
  TImageInfo info;
  info.width = layout.width;
  info.height = layout.height;
  info.bitsPerSample = 8;
  info.maxValue = 255;
  info.bottomUp = !layout.topDown;
  info.pixelsPerMetreX = layout.pixelsPerMetreX;
  info.pixelsPerMetreY = layout.pixelsPerMetreY;
  return info;
}

}  // namespace mottlex

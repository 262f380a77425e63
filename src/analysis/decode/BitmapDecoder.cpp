// Bitmaps: 8-bit uncompressed ones of at most 2000 x 2000 pixels with the
// identity palette go into the program's image store; every other accepted
// bitmap (8-bit beyond that size or with another palette, 24- and 32-bit
// gray) is read one row at a time, and RLE8 data goes to its own decoder.
// The palette of an 8-bit bitmap is applied as GrayPalette.h says. The
// header rules are in BitmapHeader.cpp.
#include <limits.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "decode/BitmapHeader.h"
#include "decode/Decoders.h"

namespace mottlex {
namespace {

// ---- Into the image store ----------------------------------------------------

// Rows per scattered read: two pieces each (pixels, then alignment bytes).
constexpr int kRowsPerRead = IOV_MAX / 2;

// Reads every pixel row of `layout` straight into the store rows, with the
// alignment bytes sent to a scratch buffer (one per call: loads on several
// threads must not write into a shared one).
bool ReadPixelRows(const TInputFile& file, const TBitmapLayout& layout, TGrayImage& image) {
  std::uint8_t alignment[3];
  const auto width = static_cast<std::size_t>(layout.width);
  const std::size_t padding = layout.rowStride - width;
  iovec pieces[2 * kRowsPerRead];
  for (std::int32_t first = 0; first < layout.height; first += kRowsPerRead) {
    const std::int32_t last = std::min(layout.height, first + kRowsPerRead);
    int count = 0;
    for (std::int32_t row = first; row < last; ++row) {
      const std::int32_t storeRow = layout.topDown ? layout.height - 1 - row : row;
      pieces[count++] = {image.samples[storeRow], width};
      // The last row's alignment bytes may be missing from the file.
      if (padding > 0 && row + 1 < layout.height) pieces[count++] = {alignment, padding};
    }
    const std::uint64_t offset = layout.pixelOffset + layout.rowStride * static_cast<std::uint64_t>(first);
    if (!file.ReadScattered(offset, pieces, count)) return false;
  }
  return true;
}

// ---- Row by row --------------------------------------------------------------

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

void WidenIndices(const std::uint8_t* row, std::int32_t width, std::uint16_t* samples) {
  for (std::int32_t c = 0; c < width; ++c) samples[c] = row[c];
}

// Blue, green, red first in each pixel of `pixelBytes` bytes; the sample is
// their common value.
template <int pixelBytes>
TLoadFailure GrayFromBgr(const std::uint8_t* row, std::int32_t width, std::uint16_t* samples) {
  unsigned colour = 0;
  for (std::int32_t c = 0; c < width; ++c) {
    const std::uint8_t* pixel = row + pixelBytes * c;
    colour |= static_cast<unsigned>(pixel[0] ^ pixel[1]) | static_cast<unsigned>(pixel[1] ^ pixel[2]);
    samples[c] = pixel[0];
  }
  if (colour != 0) return TLoadOutcome::NotEightBit;
  return {};
}

// One colour channel of a 32-bit word; an empty mask (other forms) reads 0.
struct TChannel {
  std::uint32_t mask;
  int shift;
  explicit TChannel(std::uint32_t m) : mask(m), shift(m != 0 ? std::countr_zero(m) : 0) {}
  std::uint32_t Of(std::uint32_t word) const { return (word & mask) >> shift; }
};

// Uncompressed rows: 8-bit beyond the store's size, 24- and 32-bit gray.
class TStoredBitmapRows final : public TRowReader {
 public:
  TStoredBitmapRows(std::unique_ptr<TInputFile> file, const TBitmapLayout& layout)
      : stream_(std::move(file), layout.pixelOffset),
        info_(ImageInfoOf(layout)),
        form_(layout.form),
        stride_(layout.rowStride),
        pixelBytes_(static_cast<std::size_t>(layout.width) * BytesPerPixel(layout.form)),
        red_(layout.redMask),
        green_(layout.greenMask),
        blue_(layout.blueMask),
        alphaMask_(layout.alphaMask),
        row_(layout.rowStride) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    // The last row's alignment bytes may be missing from the file.
    const bool lastRow = ++rowsRead_ == info_.height;
    const std::size_t wanted = lastRow ? pixelBytes_ : stride_;
    // The size was checked against the header: a short read means the file shrank.
    if (stream_.Read(row_.data(), wanted) != wanted) return TLoadOutcome::InputTruncated;
    return Convert(samples);
  }

 private:
  TLoadFailure Convert(std::uint16_t* samples) const {
    switch (form_) {
      case TBitmapForm::Bgr24:
        return GrayFromBgr<3>(row_.data(), info_.width, samples);
      case TBitmapForm::Bgrx32:
        return GrayFromBgr<4>(row_.data(), info_.width, samples);
      case TBitmapForm::Bitfields32:
        return GrayFromBitfields(samples);
      case TBitmapForm::Indexed8:
      case TBitmapForm::Rle8:
        break;
    }
    WidenIndices(row_.data(), info_.width, samples);
    return {};
  }

  // A pixel is opaque when every bit of its alpha is set (without an alpha
  // mask, every pixel is); one that is not is refused as in any format.
  TLoadFailure GrayFromBitfields(std::uint16_t* samples) const {
    std::uint32_t colour = 0;
    std::uint32_t translucent = 0;
    for (std::int32_t c = 0; c < info_.width; ++c) {
      const std::uint32_t word = U32(row_.data() + 4 * static_cast<std::size_t>(c));
      const std::uint32_t red = red_.Of(word);
      const std::uint32_t green = green_.Of(word);
      const std::uint32_t blue = blue_.Of(word);
      colour |= (red ^ green) | (green ^ blue);
      translucent |= ~word & alphaMask_;
      samples[c] = static_cast<std::uint16_t>(blue);
    }
    if (colour != 0) return TLoadOutcome::NotEightBit;
    if (translucent != 0) return TLoadOutcome::Transparent;
    return {};
  }

  TByteStream stream_;
  TImageInfo info_;
  TBitmapForm form_;
  std::size_t stride_;
  std::size_t pixelBytes_;
  TChannel red_;
  TChannel green_;
  TChannel blue_;
  std::uint32_t alphaMask_;
  std::vector<std::uint8_t> row_;
  std::int32_t rowsRead_ = 0;
};

std::unique_ptr<TRowReader> OpenBitmapRows(std::unique_ptr<TInputFile> file, const TBitmapLayout& layout) {
  if (layout.form == TBitmapForm::Rle8) return OpenRle8Rows(std::move(file), layout);
  return std::make_unique<TStoredBitmapRows>(std::move(file), layout);
}

// ---- The palette -------------------------------------------------------------

// The first read takes the headers and, for every usual header form, the
// whole palette after them.
constexpr std::size_t kLeadingBytes = 14 + 124 + 256 * 4;

// The palette of an 8-bit layout (none for the others: the identity).
TGrayPalette PaletteOf(const TInputFile& file, const TBitmapLayout& layout, const std::uint8_t* leading,
                       std::size_t leadingBytes) {
  const std::size_t bytes = std::size_t{layout.paletteEntries} * layout.paletteEntryBytes;
  if (layout.paletteOffset + bytes <= leadingBytes) {
    return TGrayPalette(BitmapPaletteOf(leading + layout.paletteOffset, bytes, layout), 8, 8);
  }
  std::vector<std::uint8_t> palette(bytes);
  const std::size_t got = file.ReadAt(layout.paletteOffset, palette.data(), bytes);
  return TGrayPalette(BitmapPaletteOf(palette.data(), got, layout), 8, 8);
}

// ---- The outcome -------------------------------------------------------------

TLoadResult ResultOf(const TBitmapLayout& layout) {
  TLoadResult result;
  result.outcome = layout.outcome;
  result.sizeRead = layout.sizeRead;
  result.width = layout.width;
  result.height = layout.height;
  if (layout.outcome == TLoadOutcome::Loaded) result.info = ImageInfoOf(layout);
  return result;
}

}  // namespace

TLoadResult LoadGrayBitmap(std::unique_ptr<TInputFile> opened, TGrayImage& image) {
  const TInputFile& file = *opened;

  std::uint8_t leading[kLeadingBytes];
  const std::size_t got = file.ReadAt(0, leading, sizeof leading);
  TBitmapLayout layout = ReadBitmapLayout(leading, got, file.Size());
  if (layout.outcome != TLoadOutcome::Loaded) return ResultOf(layout);
  const TGrayPalette palette = PaletteOf(file, layout, leading, got);
  if (!FitsImageStore(layout) || !palette.IsIdentity()) {
    TLoadResult result = ResultOf(layout);
    // A second reading, when the palette needs one, happens before this returns.
    auto reopen = [&file, &layout] { return OpenBitmapRows(file.Duplicate(), layout); };
    result.rows = DisplayedPaletteRows(OpenBitmapRows(std::move(opened), layout), palette, reopen);
    result.info = result.rows->Info();
    return result;
  }

  if (layout.width > 0 && !ReadPixelRows(file, layout, image)) {
    // The file shrank after its size was checked.
    layout.outcome = TLoadOutcome::InputTruncated;
    return ResultOf(layout);
  }
  image.width = layout.width;
  image.height = layout.height;
  return ResultOf(layout);
}

}  // namespace mottlex

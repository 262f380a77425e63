/*
 * Streams bitmap rows as 16-bit samples, one per ReadRow call. RLE8 layouts go to a separate
 * reader; the other forms are read through a buffered stream that starts at the pixel offset, a
 * stride at a time, and then converted according to the pixel form. The stream and the row counter
 * only move forward, so rows cannot be skipped or read again. Whether a colour-capable image is
 * really gray shows only as its rows are converted, so that refusal comes from ReadRow, not from
 * opening.
 */
#include "BitmapRows.h"

#include <bit>
#include <vector>

#include "ByteStream.h"
#include "Rle8Rows.h"

namespace mottlex {
namespace {

// Assembles the word byte by byte, lowest first, so the result does not depend on the host's byte
// order or on the alignment of p.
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
TLoadOutcome GrayFromBgr(const std::uint8_t* row, std::int32_t width, std::uint16_t* samples) {
  // Collects the differing bits of all pixels, so one test after the loop settles the row.
  // Channels 10, 10, 12 leave 10 ^ 12 = 6 and the row is refused, although its samples have been
  // written by then.
  unsigned colour = 0;
  for (std::int32_t c = 0; c < width; ++c) {
    const std::uint8_t* pixel = row + pixelBytes * c;
    colour |= static_cast<unsigned>(pixel[0] ^ pixel[1]) | static_cast<unsigned>(pixel[1] ^ pixel[2]);
    samples[c] = pixel[0];
  }
  return colour == 0 ? TLoadOutcome::Loaded : TLoadOutcome::NotEightBit;
}

// One colour channel of a 32-bit word; an empty mask (other forms) reads 0.
struct TChannel {
  std::uint32_t mask;
  int shift;
  // Mask 0x00FF0000 gives shift 16, so word 0x00123456 reads as 0x12. Zero is handled apart
  // because countr_zero would return 32, and shifting a 32-bit value that far is undefined.
  explicit TChannel(std::uint32_t m) : mask(m), shift(m != 0 ? std::countr_zero(m) : 0) {}
  std::uint32_t Of(std::uint32_t word) const { return (word & mask) >> shift; }
};

// Uncompressed rows: 8-bit beyond the store's size, 24- and 32-bit gray.
class TStoredBitmapRows final : public TRowReader {
 public:
  TStoredBitmapRows(std::unique_ptr<InputFile> file, const TBitmapLayout& layout)
      : stream_(std::move(file), layout.pixelOffset),
        info_(ImageInfoOf(layout)),
        form_(layout.form),
        stride_(layout.rowStride),
        pixelBytes_(static_cast<std::size_t>(layout.width) * BytesPerPixel(layout.form)),
        red_(layout.redMask),
        green_(layout.greenMask),
        blue_(layout.blueMask),
        row_(layout.rowStride) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadOutcome ReadRow(std::uint16_t* samples) override {
    // The last row's alignment bytes may be missing from the file.
    const bool lastRow = ++rowsRead_ == info_.height;
    const std::size_t wanted = lastRow ? pixelBytes_ : stride_;
    // The size was checked against the header: a short read means the file shrank.
    if (stream_.Read(row_.data(), wanted) != wanted) return TLoadOutcome::InputTruncated;
    return Convert(samples);
  }

 private:
  TLoadOutcome Convert(std::uint16_t* samples) const {
    switch (form_) {
      case TBitmapForm::Bgr24:
        return GrayFromBgr<3>(row_.data(), info_.width, samples);
      case TBitmapForm::Bgrx32:
        return GrayFromBgr<4>(row_.data(), info_.width, samples);
      case TBitmapForm::Bitfields32:
        return GrayFromBitfields(samples);
      case TBitmapForm::Indexed8:
      // OpenBitmapRows diverts this form before the class is built, so only plain 8-bit indices
      // reach the widening below.
      case TBitmapForm::Rle8:
        break;
    }
    WidenIndices(row_.data(), info_.width, samples);
    return TLoadOutcome::Loaded;
  }

  TLoadOutcome GrayFromBitfields(std::uint16_t* samples) const {
    std::uint32_t colour = 0;
    for (std::int32_t c = 0; c < info_.width; ++c) {
      const std::uint32_t word = U32(row_.data() + 4 * static_cast<std::size_t>(c));
      const std::uint32_t red = red_.Of(word);
      const std::uint32_t green = green_.Of(word);
      const std::uint32_t blue = blue_.Of(word);
      colour |= (red ^ green) | (green ^ blue);
      // Any channel would do, since the row is accepted only when all three agree.
      samples[c] = static_cast<std::uint16_t>(blue);
    }
    return colour == 0 ? TLoadOutcome::Loaded : TLoadOutcome::NotEightBit;
  }

  TByteStream stream_;
  TImageInfo info_;
  TBitmapForm form_;
  std::size_t stride_;
  std::size_t pixelBytes_;
  TChannel red_;
  TChannel green_;
  TChannel blue_;
  std::vector<std::uint8_t> row_;
  std::int32_t rowsRead_ = 0;
};

}  // namespace

std::unique_ptr<TRowReader> OpenBitmapRows(std::unique_ptr<InputFile> file, const TBitmapLayout& layout) {
  if (layout.form == TBitmapForm::Rle8) return OpenRle8Rows(std::move(file), layout);
  return std::make_unique<TStoredBitmapRows>(std::move(file), layout);
}

}  // namespace mottlex

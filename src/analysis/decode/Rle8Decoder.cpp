// Our decoder of run-length encoded 8-bit bitmaps, one row at a time. Pixels
// the data skips (end of line, delta, an early end of bitmap) are 0. Runs
// may cover the row's alignment to a multiple of 4 pixels, as common writers
// encode it; those pixels are dropped. A run past that alignment, or a delta
// past its row or the image, gives CorruptRle; data that ends before the
// image is complete gives InputTruncated.
#include <algorithm>

#include "decode/BitmapHeader.h"
#include "decode/Decoders.h"

namespace mottlex {
namespace {

// The longest command: escape, count 255, 255 indices and a padding byte.
constexpr std::size_t kLongestCommand = 2 + 256;

class TRle8Rows final : public TRowReader {
 public:
  TRle8Rows(std::unique_ptr<TInputFile> file, const TBitmapLayout& layout)
      : input_(std::move(file), layout.pixelOffset),
        info_(ImageInfoOf(layout)),
        alignedWidth_((static_cast<std::uint32_t>(layout.width) + 3) / 4 * 4) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    std::fill_n(samples, info_.width, std::uint16_t{0});
    const bool decodes = !ended_ && cursorRow_ == row_;
    const TLoadFailure failure = decodes ? DecodeRow(samples) : TLoadFailure{};
    ++row_;
    return failure;
  }

 private:
  // Decodes commands into row `row_` from cursorX_ until one ends the row.
  TLoadFailure DecodeRow(std::uint16_t* samples);
  TLoadFailure EndOfData(std::size_t available, std::uint32_t x) const;
  // Pixels a run may still cover from x: up to the row's alignment.
  std::uint32_t RoomFrom(std::uint32_t x) const { return alignedWidth_ - x; }
  // Of `count` pixels from x, those inside the row.
  std::uint32_t Kept(std::uint32_t x, std::uint32_t count) const {
    const auto width = static_cast<std::uint32_t>(info_.width);
    return x >= width ? 0 : std::min(count, width - x);
  }

  TByteStream input_;
  TImageInfo info_;
  std::uint32_t alignedWidth_;  // the width rounded up to a multiple of 4
  std::int32_t row_ = 0;        // the row ReadRow delivers next
  std::int32_t cursorRow_ = 0;  // where the next command writes
  std::uint32_t cursorX_ = 0;
  bool ended_ = false;  // end of bitmap seen: every later pixel is 0
};

// The data may stop without an end-of-bitmap once the last row is full.
TLoadFailure TRle8Rows::EndOfData(std::size_t available, std::uint32_t x) const {
  const bool lastRowFull = available == 0 && row_ == info_.height - 1 && x >= static_cast<std::uint32_t>(info_.width);
  if (lastRowFull) return {};
  return TLoadOutcome::InputTruncated;
}

TLoadFailure TRle8Rows::DecodeRow(std::uint16_t* samples) {
  const auto width = static_cast<std::uint32_t>(info_.width);
  std::uint32_t x = cursorX_;
  for (;;) {
    std::size_t available = input_.Ensure(kLongestCommand);
    if (available < 2) return EndOfData(available, x);
    const std::uint8_t* command = input_.Data();
    const std::uint32_t count = command[0];
    const std::uint32_t value = command[1];
    if (count > 0) {  // encoded run
      if (count > RoomFrom(x)) return TLoadOutcome::CorruptRle;
      std::fill_n(samples + x, Kept(x, count), static_cast<std::uint16_t>(value));
      x += count;
      input_.Consume(2);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        input_.Consume(2);
        ++cursorRow_;
        cursorX_ = 0;
        return {};
      case 1:  // end of bitmap
        input_.Consume(2);
        ended_ = true;
        return {};
      case 2: {  // delta: right dx, up dy rows
        if (available < 4) return TLoadOutcome::InputTruncated;
        const std::uint32_t dx = command[2];
        const std::int32_t dy = command[3];
        if (x > width || dx > width - x || dy >= info_.height - cursorRow_) return TLoadOutcome::CorruptRle;
        input_.Consume(4);
        x += dx;
        if (dy == 0) continue;
        cursorRow_ += dy;
        cursorX_ = x;
        return {};
      }
      default: {  // absolute run, padded to an even length
        const std::uint32_t length = value;
        if (length > RoomFrom(x)) return TLoadOutcome::CorruptRle;
        if (available < 2 + length + (length & 1)) return TLoadOutcome::InputTruncated;
        const std::uint8_t* indices = command + 2;
        const std::uint32_t kept = Kept(x, length);
        for (std::uint32_t i = 0; i < kept; ++i) samples[x + i] = indices[i];
        x += length;
        input_.Consume(2 + length + (length & 1));
      }
    }
  }
}

}  // namespace

std::unique_ptr<TRowReader> OpenRle8Rows(std::unique_ptr<TInputFile> file, const TBitmapLayout& layout) {
  return std::make_unique<TRle8Rows>(std::move(file), layout);
}

}  // namespace mottlex

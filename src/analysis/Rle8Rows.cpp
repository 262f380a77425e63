#include "Rle8Rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mottlex {
namespace {

// The longest command: escape, count 255, 255 indices and a padding byte.
constexpr std::size_t kLongestCommand = 2 + 256;
constexpr std::size_t kWindowSize = std::size_t{1} << 18;

// A sliding window on the file that keeps whole commands contiguous, so the
// decoder works on plain pointers.
class TRleInput {
 public:
  TRleInput(std::unique_ptr<InputFile> file, std::uint64_t offset)
      : file_(std::move(file)), fileOffset_(offset), window_(kWindowSize) {}

  // Makes at least `count` bytes readable at Data() unless the file ends
  // first; returns how many are.
  std::size_t Ensure(std::size_t count) {
    if (end_ - position_ < count) Refill();
    return end_ - position_;
  }
  const std::uint8_t* Data() const { return window_.data() + position_; }
  void Consume(std::size_t count) { position_ += count; }

 private:
  void Refill() {
    std::memmove(window_.data(), window_.data() + position_, end_ - position_);
    end_ -= position_;
    position_ = 0;
    const std::size_t got = file_->ReadAt(fileOffset_, window_.data() + end_, window_.size() - end_);
    fileOffset_ += got;
    end_ += got;
  }

  std::unique_ptr<InputFile> file_;
  std::uint64_t fileOffset_;
  std::vector<std::uint8_t> window_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

class TRle8Rows final : public TRowReader {
 public:
  TRle8Rows(std::unique_ptr<InputFile> file, const TBitmapLayout& layout)
      : input_(std::move(file), layout.pixelOffset), info_(ImageInfoOf(layout)) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadOutcome ReadRow(std::uint16_t* samples) override {
    std::fill_n(samples, info_.width, std::uint16_t{0});
    const bool decodes = !ended_ && cursorRow_ == row_;
    const TLoadOutcome outcome = decodes ? DecodeRow(samples) : TLoadOutcome::Loaded;
    ++row_;
    return outcome;
  }

 private:
  // Decodes commands into row `row_` from cursorX_ until one ends the row.
  TLoadOutcome DecodeRow(std::uint16_t* samples);
  TLoadOutcome EndOfData(std::size_t available, std::uint32_t x) const;

  TRleInput input_;
  TImageInfo info_;
  std::int32_t row_ = 0;        // the row ReadRow delivers next
  std::int32_t cursorRow_ = 0;  // where the next command writes
  std::uint32_t cursorX_ = 0;
  bool ended_ = false;  // end of bitmap seen: every later pixel is 0
};

// The data may stop without an end-of-bitmap once the last row is full.
TLoadOutcome TRle8Rows::EndOfData(std::size_t available, std::uint32_t x) const {
  const bool lastRowFull = available == 0 && row_ == info_.height - 1 && x == static_cast<std::uint32_t>(info_.width);
  return lastRowFull ? TLoadOutcome::Loaded : TLoadOutcome::InputTruncated;
}

TLoadOutcome TRle8Rows::DecodeRow(std::uint16_t* samples) {
  const auto width = static_cast<std::uint32_t>(info_.width);
  std::uint32_t x = cursorX_;
  for (;;) {
    std::size_t available = input_.Ensure(kLongestCommand);
    if (available < 2) return EndOfData(available, x);
    const std::uint8_t* command = input_.Data();
    const std::uint32_t count = command[0];
    const std::uint32_t value = command[1];
    if (count > 0) {  // encoded run
      if (count > width - x) return TLoadOutcome::CorruptRle;
      std::fill_n(samples + x, count, static_cast<std::uint16_t>(value));
      x += count;
      input_.Consume(2);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        input_.Consume(2);
        ++cursorRow_;
        cursorX_ = 0;
        return TLoadOutcome::Loaded;
      case 1:  // end of bitmap
        input_.Consume(2);
        ended_ = true;
        return TLoadOutcome::Loaded;
      case 2: {  // delta: right dx, up dy rows
        if (available < 4) return TLoadOutcome::InputTruncated;
        const std::uint32_t dx = command[2];
        const std::int32_t dy = command[3];
        if (dx > width - x || dy >= info_.height - cursorRow_) return TLoadOutcome::CorruptRle;
        input_.Consume(4);
        x += dx;
        if (dy == 0) continue;
        cursorRow_ += dy;
        cursorX_ = x;
        return TLoadOutcome::Loaded;
      }
      default: {  // absolute run, padded to an even length
        const std::uint32_t length = value;
        if (length > width - x) return TLoadOutcome::CorruptRle;
        if (available < 2 + length + (length & 1)) return TLoadOutcome::InputTruncated;
        const std::uint8_t* indices = command + 2;
        for (std::uint32_t i = 0; i < length; ++i) samples[x + i] = indices[i];
        x += length;
        input_.Consume(2 + length + (length & 1));
      }
    }
  }
}

}  // namespace

std::unique_ptr<TRowReader> OpenRle8Rows(std::unique_ptr<InputFile> file, const TBitmapLayout& layout) {
  return std::make_unique<TRle8Rows>(std::move(file), layout);
}

}  // namespace mottlex

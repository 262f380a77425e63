/*
 * Shrinks an image to a bounded copy while its rows stream past, then answers lookups on the
 * result. Begin fixes the block factor and sizes the buffers, AddRow gathers column sums and the
 * image's extremes, and End flushes the last block row and publishes the copy; the caller's
 * pointer is not set before that. DisplayLevel relies on those extremes to stretch samples that
 * are not 8-bit.
 */
#include "image/DisplayCopy.h"

#include <algorithm>
#include <cmath>

namespace mottlex {
namespace {

// Rounds up, for a >= 0 and b > 0 with a + b - 1 within 32 bits. A side of 5000 gives (5000 +
// 4095) / 4096 = 2 as factor, and a copy side of 2500.
std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return (a + b - 1) / b; }

// Sums each block row as its image rows arrive (in either order: the rows of
// one block row always come together) and writes the block means when the
// next block row starts, or at the end.
class TDisplayCopyObserver final : public TRowObserver {
 public:
  explicit TDisplayCopyObserver(std::shared_ptr<const TDisplayCopy>& result) : result_(result) {}

  void Begin(const TImageInfo& info) override {
    copy_.imageWidth = info.width;
    copy_.imageHeight = info.height;
    copy_.bitsPerSample = info.bitsPerSample;
    copy_.maxValue = info.maxValue;
    copy_.factor = DisplayFactor(info.width, info.height);
    copy_.width = CeilDiv(info.width, copy_.factor);
    copy_.height = CeilDiv(info.height, copy_.factor);
    copy_.samples.assign(std::size_t(copy_.width) * std::size_t(copy_.height), 0);
    sums_.assign(std::size_t(copy_.width), 0);
    columnSums_.assign(copy_.factor > 1 ? std::size_t(info.width) : 0, 0);
    lowest_ = 0xFFFF;
    highest_ = 0;
  }

  void AddRow(std::int32_t row, const std::uint16_t* samples) override {
    const std::int32_t width = copy_.imageWidth;
    // In locals, so that the loop runs on whole vectors of samples.
    std::uint16_t lowest = lowest_, highest = highest_;
    for (std::int32_t c = 0; c < width; ++c) {
      lowest = std::min(lowest, samples[c]);
      highest = std::max(highest, samples[c]);
    }
    lowest_ = lowest;
    highest_ = highest;
    // Each row goes straight to its own place here, so rowsSummed_ stays 0 and the WriteBlockRow
    // call in End does nothing.
    if (copy_.factor == 1) {
      std::copy(samples, samples + width, copy_.samples.begin() + std::ptrdiff_t(row) * width);
      return;
    }
    const std::int32_t blockRow = row / copy_.factor;
    // The first row also gets in here, as blockRow_ starts at -1; WriteBlockRow then returns at
    // once because no rows are summed yet.
    if (blockRow != blockRow_) {
      WriteBlockRow();
      blockRow_ = blockRow;
    }
    std::uint32_t* sums = columnSums_.data();
    for (std::int32_t c = 0; c < width; ++c) sums[c] += samples[c];
    ++rowsSummed_;
  }

  void End() override {
    WriteBlockRow();
    // Without samples lowest_ would still be its starting 0xFFFF, so an empty image reports 0.
    copy_.lowest = copy_.imageWidth > 0 && copy_.imageHeight > 0 ? lowest_ : 0;
    copy_.highest = highest_;
    result_ = std::make_shared<const TDisplayCopy>(std::move(copy_));
  }

 private:
  // The block row's column sums, added up block by block.
  void AddToSums() {
    const std::int32_t factor = copy_.factor;
    const std::int32_t width = copy_.imageWidth;
    for (std::int32_t block = 0, c = 0; block < copy_.width; ++block) {
      const std::int32_t end = std::min(c + factor, width);
      std::uint64_t sum = 0;
      for (; c < end; ++c) sum += columnSums_[std::size_t(c)];
      sums_[block] = sum;
    }
    std::fill(columnSums_.begin(), columnSums_.end(), 0);
  }

  void WriteBlockRow() {
    if (rowsSummed_ == 0) return;
    AddToSums();
    std::uint16_t* out = copy_.samples.data() + std::ptrdiff_t(blockRow_) * copy_.width;
    for (std::int32_t block = 0; block < copy_.width; ++block) {
      // Edge blocks are divided by the pixels they really hold: with width 10 and factor 4 the
      // third block has 10 - 8 = 2 columns. A short bottom block row likewise has a smaller
      // rowsSummed_.
      const std::int32_t columns = std::min(copy_.factor, copy_.imageWidth - block * copy_.factor);
      const std::uint64_t count = std::uint64_t(columns) * std::uint64_t(rowsSummed_);
      // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
      out[block] = static_cast<std::uint16_t>((sums_[block] + count / 2) / count);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    rowsSummed_ = 0;
  }

  // The caller's pointer, held by reference: it must outlive the observer's End.
  std::shared_ptr<const TDisplayCopy>& result_;
  TDisplayCopy copy_;
  std::vector<std::uint64_t> sums_;  // of the block row being read
  // Each column's sum over the block row's rows read so far: at most
  // factor (16 at most) x 65535, well within 32 bits.
  std::vector<std::uint32_t> columnSums_;
  std::int32_t blockRow_ = -1;
  std::int32_t rowsSummed_ = 0;
  std::uint16_t lowest_ = 0xFFFF;
  std::uint16_t highest_ = 0;
};

}  // namespace

std::int32_t DisplayFactor(std::int32_t width, std::int32_t height) {
  // An empty image has quotient 0; the floor of 1 keeps the divisions by the factor valid.
  return std::max(1, CeilDiv(std::max(width, height), kDisplayLongSide));
}

TDisplayBlock TDisplayCopy::BlockAt(std::int32_t x, std::int32_t y) const {
  TDisplayBlock block;
  const std::int32_t column = x / factor;
  const std::int32_t row = y / factor;
  block.x = column * factor;
  block.y = row * factor;
  block.width = std::min(factor, imageWidth - block.x);
  block.height = std::min(factor, imageHeight - block.y);
  block.value = samples[std::size_t(row) * std::size_t(width) + std::size_t(column)];
  return block;
}

std::uint8_t DisplayLevel(const TDisplayCopy& copy, std::uint16_t sample) {
  if (copy.bitsPerSample == 8) return static_cast<std::uint8_t>(std::min<std::uint32_t>(sample, 255));
  double level;
  // With extremes 1000 and 3000, a sample of 1500 becomes 500 * 255 / 2000 = 63.75, shown as 64.
  // Clamping keeps samples beyond the extremes within 0 to 255.
  if (copy.highest > copy.lowest) {
    const double clamped = std::clamp<double>(sample, copy.lowest, copy.highest);
    level = (clamped - copy.lowest) * 255.0 / (copy.highest - copy.lowest);
  } else {
    level = copy.maxValue > 0 ? std::min<double>(sample, copy.maxValue) * 255.0 / copy.maxValue : 0;
  }
  return static_cast<std::uint8_t>(std::lround(level));
}

std::unique_ptr<TRowObserver> DisplayCopyObserver(std::shared_ptr<const TDisplayCopy>& result) {
  return std::make_unique<TDisplayCopyObserver>(result);
}

}  // namespace mottlex

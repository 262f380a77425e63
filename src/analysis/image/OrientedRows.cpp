#include "image/OrientedRows.h"

#include <vector>

namespace mottlex {
namespace {

// How the rows handed on arrive against the displayed picture.
struct TArrival {
  bool bottomUp;
  bool mirrored;
};

// Orientations 5-8 hand on the stored columns, first to last, as rows:
// column c of the stored picture, read top to bottom, is a displayed row
// read left to right (5, 8) or right to left (6, 7), the first column the
// top row (5, 6) or the bottom one (7, 8).
TArrival ArrivalOf(TOrientation orientation) {
  switch (orientation) {
    case TOrientation::TopLeft:
    case TOrientation::LeftTop:
      return {.bottomUp = false, .mirrored = false};
    case TOrientation::TopRight:
    case TOrientation::RightTop:
      return {.bottomUp = false, .mirrored = true};
    case TOrientation::BottomRight:
    case TOrientation::RightBottom:
      return {.bottomUp = true, .mirrored = true};
    case TOrientation::BottomLeft:
    case TOrientation::LeftBottom:
      return {.bottomUp = true, .mirrored = false};
  }
  return {.bottomUp = false, .mirrored = false};
}

// The stored rows as they come, described as they arrive.
class TMirroredRows final : public TRowReader {
 public:
  TMirroredRows(std::unique_ptr<TRowReader> stored, TArrival arrival)
      : stored_(std::move(stored)), info_(stored_->Info()) {
    info_.bottomUp = arrival.bottomUp;
    info_.mirrored = arrival.mirrored;
  }
  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override { return stored_->ReadRow(samples); }

 private:
  std::unique_ptr<TRowReader> stored_;
  TImageInfo info_;
};

// The stored picture read whole at the first row, then handed on column by
// column; samples kept in TSample (one byte when they fit).
template <class TSample>
class TTurnedRows final : public TRowReader {
 public:
  TTurnedRows(std::unique_ptr<TRowReader> stored, TArrival arrival)
      : stored_(std::move(stored)), info_(stored_->Info()) {
    const TImageInfo& storedInfo = stored_->Info();
    info_.width = storedInfo.height;
    info_.height = storedInfo.width;
    info_.pixelsPerMetreX = storedInfo.pixelsPerMetreY;
    info_.pixelsPerMetreY = storedInfo.pixelsPerMetreX;
    info_.bottomUp = arrival.bottomUp;
    info_.mirrored = arrival.mirrored;
  }

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (column_ == 0) {
      if (const TLoadFailure failure = ReadStoredPicture()) return failure;
    }
    const auto storedWidth = static_cast<std::size_t>(info_.height);
    const TSample* from = picture_.data() + column_;
    for (std::int32_t r = 0; r < info_.width; ++r) samples[r] = from[static_cast<std::size_t>(r) * storedWidth];
    ++column_;
    return {};
  }

 private:
  TLoadFailure ReadStoredPicture() {
    const auto storedWidth = static_cast<std::size_t>(info_.height);
    const auto storedHeight = static_cast<std::size_t>(info_.width);
    picture_.resize(storedWidth * storedHeight);
    std::vector<std::uint16_t> row(storedWidth);
    for (std::size_t r = 0; r < storedHeight; ++r) {
      if (const TLoadFailure failure = stored_->ReadRow(row.data())) return failure;
      TSample* to = picture_.data() + r * storedWidth;
      for (std::size_t c = 0; c < storedWidth; ++c) to[c] = static_cast<TSample>(row[c]);
    }
    stored_.reset();  // its file and buffers are no longer needed
    return {};
  }

  std::unique_ptr<TRowReader> stored_;
  TImageInfo info_;
  std::vector<TSample> picture_;  // the stored picture, row by row
  std::int32_t column_ = 0;       // the stored column handed on next
};

std::uint64_t TurnedSampleBytes(std::uint32_t maxValue) { return maxValue <= 0xFF ? 1 : 2; }

}  // namespace

TOrientation OrientationOf(std::uint32_t tagValue) {
  if (tagValue < 1 || tagValue > 8) return TOrientation::TopLeft;
  return static_cast<TOrientation>(tagValue);
}

bool SwapsSides(TOrientation orientation) {
  return static_cast<std::uint16_t>(orientation) >= static_cast<std::uint16_t>(TOrientation::LeftTop);
}

TLoadFailure CheckTurnable(TOrientation orientation, std::int64_t width, std::int64_t height,
                           std::uint32_t maxValue) {
  if (!SwapsSides(orientation)) return {};
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                              TurnedSampleBytes(maxValue);
  if (bytes > kMaxTurnedBytes) return TLoadOutcome::TurnedTooLarge;
  return {};
}

std::unique_ptr<TRowReader> OrientedRows(std::unique_ptr<TRowReader> stored, TOrientation orientation) {
  if (orientation == TOrientation::TopLeft) return stored;
  const TArrival arrival = ArrivalOf(orientation);
  if (!SwapsSides(orientation)) return std::make_unique<TMirroredRows>(std::move(stored), arrival);
  if (TurnedSampleBytes(stored->Info().maxValue) == 1) {
    return std::make_unique<TTurnedRows<std::uint8_t>>(std::move(stored), arrival);
  }
  return std::make_unique<TTurnedRows<std::uint16_t>>(std::move(stored), arrival);
}

}  // namespace mottlex

/*
 * Wraps a row reader so that one pass over the image also feeds a list of observers. They get the
 * image's description when the wrapper is built, then each row once the inner reader has decoded
 * it, then the end.
 */
#include "image/RowObserver.h"

#include <algorithm>

namespace mottlex {
namespace {

class TObservedRows final : public TRowReader {
 public:
  TObservedRows(std::unique_ptr<TRowReader> rows, std::vector<TRowObserver*> observers)
      : rows_(std::move(rows)), observers_(std::move(observers)) {
    if (rows_->Info().mirrored) displayed_.resize(static_cast<std::size_t>(rows_->Info().width));
    for (TRowObserver* observer : observers_) observer->Begin(rows_->Info());
  }

  const TImageInfo& Info() const override { return rows_->Info(); }

  // SkipRow is not overridden, so its base version lands here and a skipped row still reaches the
  // observers.
  TLoadFailure ReadRow(std::uint16_t* samples) override {
    // A failure returns before read_ moves, so the observers get neither this row nor End.
    if (const TLoadFailure failure = rows_->ReadRow(samples)) return failure;
    const TImageInfo& info = rows_->Info();
    // With height 4 and bottomUp, reads 0, 1, 2, 3 become rows 3, 2, 1, 0.
    const std::int32_t row = info.bottomUp ? info.height - 1 - read_ : read_;
    const std::uint16_t* shown = samples;
    if (info.mirrored) {  // the sums engine takes the row either way; observers see it as displayed
      std::reverse_copy(samples, samples + info.width, displayed_.begin());
      shown = displayed_.data();
    }
    for (TRowObserver* observer : observers_) observer->AddRow(row, shown);
    if (++read_ == info.height) {
      for (TRowObserver* observer : observers_) observer->End();
    }
    return {};
  }

 private:
  std::unique_ptr<TRowReader> rows_;
  std::vector<TRowObserver*> observers_;
  std::vector<std::uint16_t> displayed_;  // a mirrored row turned back
  std::int32_t read_ = 0;
};

}  // namespace

std::unique_ptr<TRowReader> ObservedRows(std::unique_ptr<TRowReader> rows, std::vector<TRowObserver*> observers) {
  if (observers.empty()) return rows;
  return std::make_unique<TObservedRows>(std::move(rows), std::move(observers));
}

}  // namespace mottlex

#include "image/RowObserver.h"

namespace mottlex {
namespace {

class TObservedRows final : public TRowReader {
 public:
  TObservedRows(std::unique_ptr<TRowReader> rows, std::vector<TRowObserver*> observers)
      : rows_(std::move(rows)), observers_(std::move(observers)) {
    for (TRowObserver* observer : observers_) observer->Begin(rows_->Info());
  }

  const TImageInfo& Info() const override { return rows_->Info(); }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (const TLoadFailure failure = rows_->ReadRow(samples)) return failure;
    const TImageInfo& info = rows_->Info();
    const std::int32_t row = info.bottomUp ? info.height - 1 - read_ : read_;
    for (TRowObserver* observer : observers_) observer->AddRow(row, samples);
    if (++read_ == info.height) {
      for (TRowObserver* observer : observers_) observer->End();
    }
    return {};
  }

 private:
  std::unique_ptr<TRowReader> rows_;
  std::vector<TRowObserver*> observers_;
  std::int32_t read_ = 0;
};

}  // namespace

std::unique_ptr<TRowReader> ObservedRows(std::unique_ptr<TRowReader> rows, std::vector<TRowObserver*> observers) {
  if (observers.empty()) return rows;
  return std::make_unique<TObservedRows>(std::move(rows), std::move(observers));
}

}  // namespace mottlex

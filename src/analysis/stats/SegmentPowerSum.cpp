#include "stats/SegmentPowerSum.h"

#include <algorithm>
#include <bit>

#include "stats/FftPlans.h"

namespace mottlex {
namespace {

// Samples per transform call: input and output of a batch stay in the
// processor's second-level cache.
constexpr std::int64_t kBatchSamples = std::int64_t{1} << 15;

int BatchSize(int length, std::int64_t expectedSegments) {
  const std::int64_t most = std::max<std::int64_t>(1, kBatchSamples / length);
  const std::int64_t wanted = std::bit_ceil(static_cast<std::uint64_t>(std::max<std::int64_t>(1, expectedSegments)));
  return static_cast<int>(std::min(most, wanted));
}

}  // namespace

TSegmentPowerSum::TSegmentPowerSum(int length, std::int64_t expectedSegments)
    : length_(length),
      bins_(length / 2 + 1),
      batch_(BatchSize(length, expectedSegments)),
      plan_(BatchPlan(length, batch_)),
      in_(AllocateReal(static_cast<std::size_t>(length) * batch_)),
      out_(AllocateComplex(static_cast<std::size_t>(bins_) * batch_)),
      high_(bins_, 0.0),
      low_(bins_, 0.0) {}

void TSegmentPowerSum::TFree::operator()(void* array) const { FreeFftArray(array); }

double* TSegmentPowerSum::Slots(int wanted, int& granted) {
  granted = std::clamp(wanted, 1, batch_ - filled_);
  return in_.get() + static_cast<std::size_t>(filled_) * length_;
}

void TSegmentPowerSum::Commit(int count) {
  double* segment = in_.get() + static_cast<std::size_t>(filled_) * length_;
  for (int s = 0; s < count; ++s, segment += length_) {
    // The samples are whole numbers: their sum is exact, the mean rounded once.
    double sum = 0;
    for (int n = 0; n < length_; ++n) sum += segment[n];
    const double mean = sum / length_;
    for (int n = 0; n < length_; ++n) segment[n] -= mean;
  }
  filled_ += count;
  segments_ += count;
  if (filled_ == batch_) TransformBatch();
}

void TSegmentPowerSum::TransformBatch() {
  // A partial last batch goes through the same plan, its unused segments
  // zero: every segment is transformed by the same code whatever its place.
  std::fill(in_.get() + static_cast<std::size_t>(filled_) * length_, in_.get() + static_cast<std::size_t>(batch_) * length_, 0.0);
  fftw_execute_dft_r2c(plan_, in_.get(), out_.get());
  for (int s = 0; s < filled_; ++s) {
    const double(*bins)[2] = out_.get() + static_cast<std::size_t>(s) * bins_;
    for (int k = 0; k < bins_; ++k) {
      const double power = bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
      // Knuth's two-sum: high + power = sum + error exactly.
      const double sum = high_[k] + power;
      const double part = sum - high_[k];
      const double error = (high_[k] - (sum - part)) + (power - part);
      high_[k] = sum;
      low_[k] += error;
    }
  }
  filled_ = 0;
}

std::vector<double> TSegmentPowerSum::Finish() {
  if (filled_ > 0) TransformBatch();
  std::vector<double> sums(bins_);
  for (int k = 0; k < bins_; ++k) sums[k] = high_[k] + low_[k];
  return sums;
}

}  // namespace mottlex

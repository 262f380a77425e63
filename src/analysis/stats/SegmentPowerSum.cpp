#include "stats/SegmentPowerSum.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "stats/FftPlans.h"
#include "stats/HelperThreads.h"
#include "VectorClones.h"

namespace mottlex {
namespace {

// Samples per transform call: input and output of a batch stay in the
// processor's second-level cache.
constexpr std::int64_t kBatchSamples = std::int64_t{1} << 15;
// Samples between the end of one slot and the start of the next: one cache
// line, keeping the slots aligned.
constexpr int kSlotPadding = 8;
// Batches a sum with workers keeps beyond one per worker: the one being
// filled and one waiting, so that neither side waits on the other.
constexpr std::size_t kBatchesBeyondWorkers = 2;

int BatchSize(int length, std::int64_t expectedSegments) {
  const std::int64_t most = std::max<std::int64_t>(1, kBatchSamples / length);
  const std::int64_t wanted = std::bit_ceil(static_cast<std::uint64_t>(std::max<std::int64_t>(1, expectedSegments)));
  return static_cast<int>(std::min(most, wanted));
}

// Takes each segment's own mean out. The samples are whole numbers below
// 2^16, summed in eight lanes so that the loop vectorises: every partial sum
// is a whole number below 2^53, so the sum is exact in any order and the
// mean rounded once.
MOTTLEX_VECTOR_CLONES
void SubtractMeans(double* segment, int count, int length, int distance) {
  for (int s = 0; s < count; ++s, segment += distance) {
    double lanes[8] = {};
    int n = 0;
    for (; n + 8 <= length; n += 8) {
      for (int lane = 0; lane < 8; ++lane) lanes[lane] += segment[n + lane];
    }
    double sum = 0;
    for (; n < length; ++n) sum += segment[n];
    for (double lane : lanes) sum += lane;
    const double mean = sum / length;
    for (n = 0; n < length; ++n) segment[n] -= mean;
  }
}

// Adds |X_k|^2 of `count` transformed segments to high + low, bin by bin, in
// Knuth's two-sum: high + power = sum + error exactly, the error kept in low;
// and |X_k|^4, the squares the spread of the segments' powers comes from, to
// squaresHigh + squaresLow the same way (in the same loop, which reads the
// transforms once; the power sums do not depend on it). Element by element,
// so every vector width gives the same digits.
MOTTLEX_VECTOR_CLONES
void AddPowers(const double (*transformed)[2], int count, int bins, double* high, double* low, double* squaresHigh,
               double* squaresLow) {
  for (int s = 0; s < count; ++s, transformed += bins) {
    for (int k = 0; k < bins; ++k) {
      const double power = transformed[k][0] * transformed[k][0] + transformed[k][1] * transformed[k][1];
      const double sum = high[k] + power;
      const double part = sum - high[k];
      const double error = (high[k] - (sum - part)) + (power - part);
      high[k] = sum;
      low[k] += error;
      const double square = power * power;
      const double squareSum = squaresHigh[k] + square;
      const double squarePart = squareSum - squaresHigh[k];
      const double squareError = (squaresHigh[k] - (squareSum - squarePart)) + (square - squarePart);
      squaresHigh[k] = squareSum;
      squaresLow[k] += squareError;
    }
  }
}

}  // namespace

TSegmentPowerSum::TSegmentPowerSum(int length, std::int64_t expectedSegments, THelperThreads* workers)
    : length_(length),
      distance_(length + kSlotPadding),
      bins_(length / 2 + 1),
      batch_(BatchSize(length, expectedSegments)),
      plan_(BatchPlan(length, batch_, distance_)),
      workers_(workers),
      high_(bins_, 0.0),
      low_(bins_, 0.0),
      squaresHigh_(bins_, 0.0),
      squaresLow_(bins_, 0.0),
      mostBatches_(workers == nullptr ? 1 : static_cast<std::size_t>(workers->Helpers()) + kBatchesBeyondWorkers) {}

TSegmentPowerSum::~TSegmentPowerSum() { WaitForWorkers(); }

void TSegmentPowerSum::TFree::operator()(void* array) const { FreeFftArray(array); }

double* TSegmentPowerSum::Slots(int wanted, int& granted) {
  TBatch& batch = Filling();
  granted = std::clamp(wanted, 1, batch_ - batch.filled);
  return batch.in.get() + static_cast<std::size_t>(batch.filled) * distance_;
}

void TSegmentPowerSum::Commit(int count) {
  filling_->filled += count;
  segments_ += count;
  if (filling_->filled == batch_) Dispatch();
}

// The batch to fill: the one begun, else a free one, else the first the
// workers give back; while none is free, queued batches are run here.
TSegmentPowerSum::TBatch& TSegmentPowerSum::Filling() {
  if (filling_ != nullptr) return *filling_;
  while (!HasFreeBatch() && workers_ != nullptr && workers_->RunOne()) {
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty(); });
  filling_ = free_.back();
  free_.pop_back();
  return *filling_;
}

// Makes a batch when none is free and there are fewer than mostBatches_.
bool TSegmentPowerSum::HasFreeBatch() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (free_.empty() && batches_.size() < mostBatches_) {
    auto batch = std::make_unique<TBatch>();
    batch->in.reset(AllocateReal(static_cast<std::size_t>(distance_) * batch_));
    batch->out.reset(AllocateComplex(static_cast<std::size_t>(bins_) * batch_));
    free_.push_back(batch.get());
    batches_.push_back(std::move(batch));
  }
  return !free_.empty();
}

// The batch filled (or the last, partly filled) is transformed and added
// here, or by a worker in its turn.
void TSegmentPowerSum::Dispatch() {
  TBatch* batch = std::exchange(filling_, nullptr);
  if (workers_ == nullptr) {
    Transform(*batch);
    Add(*batch);
    batch->filled = 0;
    filling_ = batch;
    return;
  }
  const std::uint64_t number = handedOut_;
  workers_->Run([this, batch, number](int /*thread*/) {
    Transform(*batch);
    AddInTurn(*batch, number);
  });
  ++handedOut_;
}

void TSegmentPowerSum::Transform(TBatch& batch) const {
  SubtractMeans(batch.in.get(), batch.filled, length_, distance_);
  // A partial last batch goes through the same plan, its unused segments
  // zero: every segment is transformed by the same code whatever its place.
  std::fill(batch.in.get() + static_cast<std::size_t>(batch.filled) * distance_,
            batch.in.get() + static_cast<std::size_t>(batch_) * distance_, 0.0);
  fftw_execute_dft_r2c(plan_, batch.in.get(), batch.out.get());
}

void TSegmentPowerSum::Add(const TBatch& batch) {
  AddPowers(batch.out.get(), batch.filled, bins_, high_.data(), low_.data(), squaresHigh_.data(),
            squaresLow_.data());
}

// Batches are added one after the other in the order they were filled, as
// one thread adds them: the sums' digits do not depend on the workers. The
// lock hands the sums from one batch's worker to the next.
void TSegmentPowerSum::AddInTurn(TBatch& batch, std::uint64_t number) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return added_ == number; });
  }
  Add(batch);
  // Notified under the lock: once it is released, the sum may be gone.
  const std::lock_guard<std::mutex> lock(mutex_);
  batch.filled = 0;
  free_.push_back(&batch);
  ++added_;
  changed_.notify_all();
}

// Runs what is still queued here, then waits for the workers to add the rest.
void TSegmentPowerSum::WaitForWorkers() {
  if (workers_ != nullptr) {
    while (workers_->RunOne()) {
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return added_ == handedOut_; });
}

std::vector<double> TSegmentPowerSum::Finish() {
  if (filling_ != nullptr && filling_->filled > 0) Dispatch();
  WaitForWorkers();
  std::vector<double> sums(bins_);
  for (int k = 0; k < bins_; ++k) sums[k] = high_[k] + low_[k];
  return sums;
}

std::vector<double> TSegmentPowerSum::SquareSums() const {
  std::vector<double> sums(bins_);
  for (int k = 0; k < bins_; ++k) sums[k] = squaresHigh_[k] + squaresLow_[k];
  return sums;
}

}  // namespace mottlex

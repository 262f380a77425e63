// The one engine behind both directions' spectra: segments of L samples go
// in, their means are subtracted, FFTW transforms them many at a time, and
// |DFT_k|^2 is summed per bin. With workers, the caller fills batches and
// the workers transform them while it reads on (the caller lending a hand
// when every batch is taken); each batch is added to the sums in the order
// it was filled, so that the digits are those of one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct fftw_plan_s;

namespace mottlex {

class THelperThreads;

class TSegmentPowerSum {
 public:
  // `expectedSegments` (how many the image will give) keeps the batches of a
  // small image small. Without `workers` every batch is transformed on the
  // calling thread; with them, batches wait for a worker (a few per worker
  // at most, so memory stays bounded), and `workers` must outlive this.
  TSegmentPowerSum(int length, std::int64_t expectedSegments, THelperThreads* workers = nullptr);
  TSegmentPowerSum(const TSegmentPowerSum&) = delete;
  TSegmentPowerSum& operator=(const TSegmentPowerSum&) = delete;
  // Waits for the batches the workers still hold.
  ~TSegmentPowerSum();

  int Length() const { return length_; }
  // From one slot to the next, in samples: a little more than Length(), so
  // that the slots of a batch do not all fall on the same cache sets.
  int Distance() const { return distance_; }
  std::int64_t Segments() const { return segments_; }

  // Room for `wanted` segments or fewer (at least one; `granted` says how
  // many): runs of Length() samples, Distance() apart, to be filled with the
  // segments' samples and handed in with Commit(granted).
  double* Slots(int wanted, int& granted);
  void Commit(int count);

  // The sums of |DFT_k|^2 over every segment handed in, k = 0 .. L/2.
  // Summed in double-double, so that the order the segments came in (a
  // bitmap's rows arrive bottom line first) does not change the digits.
  std::vector<double> Finish();
  // The sums of |DFT_k|^4 over the same segments, k = 0 .. L/2, once
  // Finish() has run: how far the segments spread around their mean power,
  // which the peak rule weighs a peak against. Summed the same way.
  std::vector<double> SquareSums() const;

 private:
  // FFTW's aligned arrays, returned with fftw_free.
  struct TFree {
    void operator()(void* array) const;
  };
  // Segments filled in, then their transforms.
  struct TBatch {
    std::unique_ptr<double[], TFree> in;
    std::unique_ptr<double[][2], TFree> out;
    int filled = 0;
  };

  TBatch& Filling();
  bool HasFreeBatch();
  void Dispatch();
  void Transform(TBatch& batch) const;
  void Add(const TBatch& batch);
  void AddInTurn(TBatch& batch, std::uint64_t number);
  void WaitForWorkers();

  int length_;
  int distance_;
  int bins_;
  int batch_;         // segments per transform call
  fftw_plan_s* plan_;
  THelperThreads* workers_;
  std::int64_t segments_ = 0;
  std::vector<double> high_;
  std::vector<double> low_;
  std::vector<double> squaresHigh_;
  std::vector<double> squaresLow_;

  // The batches, made as they are needed up to mostBatches_; the one being
  // filled, and those free to fill next.
  std::size_t mostBatches_;
  std::vector<std::unique_ptr<TBatch>> batches_;
  TBatch* filling_ = nullptr;
  std::vector<TBatch*> free_;
  // Batches handed to the workers, and those of them added to the sums: the
  // next to add is number added_.
  std::uint64_t handedOut_ = 0;
  std::uint64_t added_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace mottlex

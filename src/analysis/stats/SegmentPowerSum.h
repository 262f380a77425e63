// The one engine behind both directions' spectra: segments of L samples go
// in, their means are subtracted, FFTW transforms them many at a time, and
// |DFT_k|^2 is summed per bin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct fftw_plan_s;

namespace mottlex {

class TSegmentPowerSum {
 public:
  // `expectedSegments` (how many the image will give) keeps the batches of a
  // small image small.
  TSegmentPowerSum(int length, std::int64_t expectedSegments);
  TSegmentPowerSum(const TSegmentPowerSum&) = delete;
  TSegmentPowerSum& operator=(const TSegmentPowerSum&) = delete;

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
  void TransformBatch();

  int length_;
  int distance_;
  int bins_;
  int batch_;         // segments per transform call
  fftw_plan_s* plan_;
  int filled_ = 0;    // segments waiting in the batch
  std::int64_t segments_ = 0;
  // FFTW's aligned arrays, returned with fftw_free.
  struct TFree {
    void operator()(void* array) const;
  };
  std::unique_ptr<double[], TFree> in_;
  std::unique_ptr<double[][2], TFree> out_;
  std::vector<double> high_;
  std::vector<double> low_;
  std::vector<double> squaresHigh_;
  std::vector<double> squaresLow_;
};

}  // namespace mottlex

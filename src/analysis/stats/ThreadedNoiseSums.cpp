#include "stats/ThreadedNoiseSums.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "stats/HelperThreads.h"

namespace mottlex {
namespace {

constexpr std::int32_t kBandSamples = std::int32_t{1} << 19;
constexpr std::int32_t kMinBandRows = 64;
constexpr std::int32_t kMaxBandRows = 256;

// Band buffers: each holds the `lags` rows before a band, then the band,
// BandRowStride apart; the zeros after each row are written once, here.
// Those a finished band gave back are used again, so the buffers in use
// never outnumber the bands in flight: one on each helper, as many waiting,
// and the one being filled.
using TBuffer = std::shared_ptr<std::uint16_t[]>;

class TBandBuffers {
 public:
  explicit TBandBuffers(std::size_t samples) : samples_(samples) {}

  TBuffer Take() {
    const std::lock_guard lock(mutex_);
    if (free_.empty()) return std::make_shared<std::uint16_t[]>(samples_);
    TBuffer buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }

  void GiveBack(TBuffer buffer) {
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::size_t samples_;
  std::mutex mutex_;
  std::vector<TBuffer> free_;
};

// The reading thread's side: rows read into the band being filled; a full
// band goes to the helpers, which read it in place, with the rows before the
// next one copied ahead.
class TBandedGather {
 public:
  TBandedGather(const TImageInfo& info, int lags, int threads)
      : stride_(BandRowStride(info.width)),
        height_(info.height),
        lags_(lags),
        bandRows_(BandRowsFor(info.width)),
        buffers_(stride_ * static_cast<std::size_t>(lags + bandRows_)) {
    for (int k = 0; k < threads; ++k) {
      sums_.push_back(std::make_unique<TBandNoiseSums>(info.width, info.height, info.maxValue, lags));
    }
  }

  TLoadFailure Gather(TRowReader& rows, THelperThreads& helpers, TNoiseSums& sums) {
    TBuffer band = buffers_.Take();
    std::int32_t first = 0;
    for (std::int32_t r = 0; r < height_; ++r) {
      if (const TLoadFailure failure = rows.ReadRow(RowIn(band.get(), first, r))) {
        helpers.Wait();
        return failure;
      }
      if (r + 1 - first == bandRows_ || r + 1 == height_) {
        band = HandOn(band, first, r + 1, helpers);
        first = r + 1;
      }
    }
    helpers.Wait();
    for (std::size_t k = 1; k < sums_.size(); ++k) sums_[0]->Merge(*sums_[k]);
    sums = sums_[0]->Finish();
    return {};
  }

 private:
  std::int32_t Primed(std::int32_t first) const { return std::min(first, lags_); }

  std::uint16_t* RowIn(std::uint16_t* band, std::int32_t first, std::int32_t row) const {
    return band + static_cast<std::size_t>(Primed(first) + row - first) * stride_;
  }

  // Hands on the band of rows first..end - 1 and returns the next band's
  // buffer, primed with the rows before `end`. The next buffer is taken once
  // the band is handed on, so that a band run here leaves its own buffer
  // free for the next; only this thread writes into buffers, so the band's
  // rows are still there to be copied, into the same buffer or another.
  TBuffer HandOn(const TBuffer& band, std::int32_t first, std::int32_t end, THelperThreads& helpers) {
    helpers.Run([this, band, first, count = end - first](int thread) {
      sums_[static_cast<std::size_t>(thread)]->AddBand(band.get(), first, count);
      buffers_.GiveBack(band);
    });
    TBuffer next = buffers_.Take();
    const std::int32_t primed = Primed(end);
    std::memmove(next.get(), RowIn(band.get(), first, end - primed),
                 static_cast<std::size_t>(primed) * stride_ * sizeof(std::uint16_t));
    return next;
  }

  std::size_t stride_;
  std::int32_t height_;
  std::int32_t lags_;
  std::int32_t bandRows_;
  TBandBuffers buffers_;
  std::vector<std::unique_ptr<TBandNoiseSums>> sums_;  // one per thread
};

}  // namespace

std::int32_t BandRowsFor(std::int32_t width) {
  return std::clamp(kBandSamples / std::max(width, 1), kMinBandRows, kMaxBandRows);
}

TLoadFailure GatherNoiseSumsOnThreads(TRowReader& rows, TNoiseSums& sums, int lags, int threads) {
  const TImageInfo& info = rows.Info();
  const std::int32_t bandRows = BandRowsFor(info.width);
  const std::int32_t bands = info.width > 0 ? (info.height + bandRows - 1) / bandRows : 0;
  const int used = std::min(threads, bands);
  if (used <= 1) return GatherNoiseSums(rows, sums, lags);
  TBandedGather gather(info, lags, used);
  THelperThreads helpers(used - 1);
  return gather.Gather(rows, helpers, sums);
}

}  // namespace mottlex

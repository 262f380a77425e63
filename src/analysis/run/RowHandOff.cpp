#include "run/RowHandOff.h"

#include <algorithm>

namespace mottlex {
namespace {

// Rows waiting for the second thread: enough to ride out the unevenness of
// decoding (a strip or a compressed block at a time), few enough to stay in
// the caches' reach.
constexpr std::size_t kRingBytes = std::size_t{4} << 20;
constexpr std::size_t kMinRingRows = 4;
constexpr std::size_t kMaxRingRows = 64;

}  // namespace

TRowHandOff::TRowHandOff(std::size_t rowBytes, bool secondThread,
                         std::function<void(const std::uint8_t* row)> consume)
    : rowBytes_(std::max<std::size_t>(rowBytes, 1)), consume_(std::move(consume)) {
  const bool twoThreads = secondThread && std::thread::hardware_concurrency() > 1;
  capacity_ = twoThreads ? std::clamp(kRingBytes / rowBytes_, kMinRingRows, kMaxRingRows) : 1;
  batch_ = std::max<std::uint64_t>(capacity_ / 4, 1);
  ring_ = std::make_unique<std::uint8_t[]>(capacity_ * rowBytes_);
  if (twoThreads) worker_ = std::thread([this] { Consume(); });
}

TRowHandOff::~TRowHandOff() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  rowsReady_.notify_one();
  if (worker_.joinable()) worker_.join();
}

std::uint8_t* TRowHandOff::NextRow() {
  std::unique_lock lock(mutex_);
  roomReady_.wait(lock, [this] { return published_ - consumed_ < capacity_; });
  return Slot(published_);
}

void TRowHandOff::Publish() {
  if (!worker_.joinable()) {
    consume_(Slot(published_));
    ++published_;
    ++consumed_;
    return;
  }
  bool enough = false;
  {
    const std::lock_guard lock(mutex_);
    ++published_;
    enough = published_ - consumed_ >= batch_;
  }
  if (enough) rowsReady_.notify_one();
}

void TRowHandOff::Finish() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  rowsReady_.notify_one();
  worker_.join();
}

// The second thread: takes the rows published so far in one go, consumes
// them without the lock, then frees their room.
void TRowHandOff::Consume() {
  std::unique_lock lock(mutex_);
  for (;;) {
    rowsReady_.wait(lock, [this] { return stopping_ || finishing_ || published_ - consumed_ >= batch_; });
    if (stopping_) return;
    const std::uint64_t first = consumed_, end = published_;
    if (first == end && finishing_) return;
    lock.unlock();
    for (std::uint64_t row = first; row < end; ++row) consume_(Slot(row));
    lock.lock();
    consumed_ = end;
    roomReady_.notify_one();
  }
}

}  // namespace mottlex

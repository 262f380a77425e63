// Rows handed from the thread that reads them to a second thread that
// gathers their sums, so that a run on repeat scans keeps two processors
// busy: the reading thread decodes every scan and gathers the first scan's
// sums, the other the further scans' and the sum image's. Rows wait in a
// ring of bounded size (memory independent of the image's height) and are
// consumed in the order they were written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mottlex {

class TRowHandOff {
 public:
  // `consume` runs on the second thread for each row, in order, with the
  // bytes written at NextRow(). Without `secondThread` (a run held to one
  // thread), or with one processor, it runs on the reading thread, at
  // Publish().
  TRowHandOff(std::size_t rowBytes, bool secondThread, std::function<void(const std::uint8_t* row)> consume);
  // Stops the second thread; rows not consumed yet are dropped.
  ~TRowHandOff();
  TRowHandOff(const TRowHandOff&) = delete;
  TRowHandOff& operator=(const TRowHandOff&) = delete;

  // Where the next row goes: rowBytes bytes, writable until Publish(). Waits
  // while the ring is full.
  std::uint8_t* NextRow();
  void Publish();

  // Waits until every published row has been consumed; `consume` is not
  // called again afterwards.
  void Finish();

 private:
  void Consume();
  std::uint8_t* Slot(std::uint64_t row) { return ring_.get() + (row % capacity_) * rowBytes_; }

  std::size_t rowBytes_;
  std::size_t capacity_;  // rows the ring holds
  std::uint64_t batch_;   // rows gathered before the other thread is woken
  // Bytes, in which the rows' samples of any type begin their lifetimes.
  std::unique_ptr<std::uint8_t[]> ring_;
  std::function<void(const std::uint8_t*)> consume_;
  std::mutex mutex_;
  std::condition_variable rowsReady_;
  std::condition_variable roomReady_;
  std::uint64_t published_ = 0;  // guarded by mutex_
  std::uint64_t consumed_ = 0;   // guarded by mutex_
  bool finishing_ = false;       // guarded by mutex_
  bool stopping_ = false;        // guarded by mutex_
  std::thread worker_;
};

}  // namespace mottlex

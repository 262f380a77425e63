// Threads that transform the spectrum's batches while the run reads on.
// Tasks start in the order they were handed in: a segment sum relies on it
// to add its batches in order, a task waiting only on batches handed in
// before its own, which are already running.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mottlex {

class TSpectrumWorkers {
 public:
  explicit TSpectrumWorkers(int threads);
  TSpectrumWorkers(const TSpectrumWorkers&) = delete;
  TSpectrumWorkers& operator=(const TSpectrumWorkers&) = delete;
  // Runs the tasks still queued, then joins the threads.
  ~TSpectrumWorkers();

  int Threads() const { return static_cast<int>(threads_.size()); }
  // `task` must not throw.
  void Submit(std::function<void()> task);
  // Runs the oldest task still queued on the calling thread, so that a
  // caller with nothing else to do helps rather than sleeps while the
  // workers wait for a processor; false when none is queued.
  bool RunOne();

 private:
  void Work();
  void Close();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> tasks_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mottlex

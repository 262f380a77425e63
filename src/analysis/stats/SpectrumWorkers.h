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

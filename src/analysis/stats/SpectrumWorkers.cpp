/*
 * Runs queued tasks on a set of threads: Submit appends to one deque, Work and RunOne take from
 * its front under the mutex and run the task after releasing it, so that a long task does not hold
 * up the others.
 */
#include "stats/SpectrumWorkers.h"

#include <utility>

namespace mottlex {

TSpectrumWorkers::TSpectrumWorkers(int threads) {
  try {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    // The destructor does not run when a constructor throws, and destroying a joinable std::thread
    // ends the program, so the threads already started are joined here.
    Close();
    throw;
  }
}

TSpectrumWorkers::~TSpectrumWorkers() { Close(); }

void TSpectrumWorkers::Close() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void TSpectrumWorkers::Submit(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
}

bool TSpectrumWorkers::RunOne() {
  std::function<void()> task;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

void TSpectrumWorkers::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      queued_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
      // Closing with tasks left does not end the loop; the queue is emptied first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace mottlex

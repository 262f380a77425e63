/*
 * Runs a producer's jobs on a bounded queue served by helper threads. Run queues a job or executes
 * it on the spot, Help and RunOne take jobs from the front, and all of them execute through
 * RunCaught, which keeps an exception for Wait to rethrow. One mutex guards the queue, the running
 * count and the stored failure, and is released while a job runs.
 */
#include "stats/HelperThreads.h"

#include <algorithm>
#include <utility>

namespace mottlex {

THelperThreads::THelperThreads(int helpers) : helpers_(static_cast<std::size_t>(std::max(helpers, 0))) {
  threads_.reserve(helpers_);
  // No destructor runs for an object whose constructor threw, and destroying a joinable
  // std::thread terminates the process, so started helpers must be joined here.
  try {
    for (std::size_t k = 1; k <= helpers_; ++k) threads_.emplace_back([this, k] { Help(static_cast<int>(k)); });
  } catch (...) {
    Stop();  // the threads that did start
    throw;
  }
}

THelperThreads::~THelperThreads() { Stop(); }

void THelperThreads::Stop() {
  {
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [this] { return waiting_.empty() && running_ == 0; });
    stopping_ = true;
  }
  jobsReady_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void THelperThreads::Run(TJob job) {
  {
    const std::lock_guard lock(mutex_);
    // With no helpers this is never true, so every job runs on the caller.
    if (waiting_.size() < helpers_) {
      waiting_.push_back(std::move(job));
      jobsReady_.notify_one();
      return;
    }
  }
  RunCaught(job, 0);
}

bool THelperThreads::RunOne() {
  std::unique_lock lock(mutex_);
  if (waiting_.empty()) return false;
  const TJob job = std::move(waiting_.front());
  waiting_.pop_front();
  // Counted in the same locked step as the removal, so an empty queue is not mistaken for finished
  // work.
  ++running_;
  lock.unlock();
  RunCaught(job, 0);
  lock.lock();
  --running_;
  if (waiting_.empty() && running_ == 0) allDone_.notify_all();
  return true;
}

void THelperThreads::Wait() {
  std::unique_lock lock(mutex_);
  allDone_.wait(lock, [this] { return waiting_.empty() && running_ == 0; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void THelperThreads::Help(int thread) {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobsReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // Stopping alone does not end a helper; the queue must be empty too.
    if (waiting_.empty()) return;
    const TJob job = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    lock.unlock();
    RunCaught(job, thread);
    lock.lock();
    --running_;
    if (waiting_.empty() && running_ == 0) allDone_.notify_all();
  }
}

void THelperThreads::RunCaught(const TJob& job, int thread) {
  try {
    job(thread);
  } catch (...) {
    const std::lock_guard lock(mutex_);
    // Later exceptions are dropped, and the remaining jobs still run.
    if (!failure_) failure_ = std::current_exception();
  }
}

}  // namespace mottlex

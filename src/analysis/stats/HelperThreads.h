// A few threads that take jobs from one producing thread, in the order they
// were handed in. A job handed in while every helper is busy and as many jobs
// already wait runs on the producer instead: producer and helpers all keep
// working, and no more jobs wait than there are helpers, so what the jobs
// hold stays bounded. The noise sums' bands and the spectrum's batches run
// on them.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mottlex {

class THelperThreads {
 public:
  // A job is told which thread runs it: 0 the producer, 1..helpers a helper.
  using TJob = std::function<void(int thread)>;

  explicit THelperThreads(int helpers);
  // Waits for the jobs handed in, then stops the helpers.
  ~THelperThreads();
  THelperThreads(const THelperThreads&) = delete;
  THelperThreads& operator=(const THelperThreads&) = delete;

  int Helpers() const { return static_cast<int>(helpers_); }

  // Called by the producer only.
  void Run(TJob job);
  // Runs the oldest job still waiting on the producer, so that a producer
  // with nothing else to do helps rather than sleeps while the helpers wait
  // for a processor; false when none waits.
  bool RunOne();
  // Waits until every job handed in has run; rethrows the first exception
  // a job threw.
  void Wait();

 private:
  // Waits for the jobs handed in, then ends and joins the helpers.
  void Stop();
  void Help(int thread);
  void RunCaught(const TJob& job, int thread);

  std::size_t helpers_;
  std::mutex mutex_;
  std::condition_variable jobsReady_;
  std::condition_variable allDone_;
  std::deque<TJob> waiting_;       // guarded by mutex_
  int running_ = 0;                // jobs on the helpers; guarded by mutex_
  bool stopping_ = false;          // guarded by mutex_
  std::exception_ptr failure_;     // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace mottlex

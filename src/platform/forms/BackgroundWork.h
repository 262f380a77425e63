// Work done on a thread of its own while the windows go on: the form layer's
// one way off the window's thread. The work talks back by posting steps,
// which run on the window's thread in the order they were posted; its end is
// reported there last.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

class QObject;

namespace mottlex {

class TBackgroundWork {
 public:
  TBackgroundWork();
  // Waits for work in progress to finish; the steps it posted and its end
  // are dropped.
  ~TBackgroundWork();
  TBackgroundWork(const TBackgroundWork&) = delete;
  TBackgroundWork& operator=(const TBackgroundWork&) = delete;

  // Starts `work` on a thread of its own. `done` runs on the window's thread
  // after every step the work posted, with the error that escaped the work
  // (null when none); an error escaping `done` goes to the standard error
  // report. One work at a time: while busy, nothing starts and the answer
  // is false.
  bool Start(std::function<void()> work, std::function<void(std::exception_ptr error)> done);

  // From the work's thread: runs `step` on the window's thread, after the
  // steps posted before it. Errors escaping it go to the standard error report.
  void Post(std::function<void()> step);

  // From Start until just before `done` runs.
  bool Busy() const { return busy_; }

 private:
  void Finish(std::exception_ptr error);

  std::unique_ptr<QObject> receiver_;  // lives on the window's thread
  std::thread thread_;
  std::function<void(std::exception_ptr)> done_;
  bool busy_ = false;
};

// Handles window events until no background work of the program is busy and
// every end has been reported: for tests and tools that act on a run's
// result. Waits for events, never polls.
void WaitForBackgroundWork();

// For tests: `hook` runs on the work's thread before each work starts (to
// hold it while the test acts on the windows); an empty hook removes it.
void SetBackgroundWorkHook(std::function<void()> hook);

}  // namespace mottlex

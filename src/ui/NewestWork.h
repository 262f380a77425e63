// Measurements off the window's thread of which only the newest counts: what
// is asked for while one runs starts when it ends (only the newest of those),
// and a measurement is shown only if nothing newer was asked for meanwhile.
#pragma once

#include <exception>
#include <functional>

#include "BackgroundWork.h"

namespace mottlex {

class TNewestWork {
 public:
  using TMeasure = std::function<void()>;                        // on the work's thread
  using TShow = std::function<void(std::exception_ptr error)>;  // on the window's thread

  // Asks for `measure`, then `show` with the error that escaped it (null when
  // none). What was asked for before is not shown.
  void Request(TMeasure measure, TShow show);
  // Nothing asked for so far is shown.
  void Cancel();
  // A request is waiting to be shown.
  bool Pending() const { return pending_; }

 private:
  void StartNewest();
  void Finish(std::exception_ptr error);

  TMeasure measure_;
  TShow show_;
  // Requests are numbered; the one in progress is shown only if it is the
  // newest when it ends.
  unsigned requested_ = 0;
  unsigned started_ = 0;
  bool pending_ = false;
  TBackgroundWork work_;
};

}  // namespace mottlex

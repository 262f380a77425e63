/*
 * Runs one measurement at a time and compares request numbers when it ends, to show it, start the
 * newest one waiting, or drop it.
 */
#include "NewestWork.h"

#include <utility>

namespace mottlex {

void TNewestWork::Request(TMeasure measure, TShow show) {
  measure_ = std::move(measure);
  show_ = std::move(show);
  ++requested_;
  pending_ = true;
  if (!work_.Busy()) StartNewest();
}

void TNewestWork::Cancel() {
  // The new number makes a running measurement end unshown.
  ++requested_;
  pending_ = false;
}

void TNewestWork::StartNewest() {
  started_ = requested_;
  work_.Start(measure_, [this](std::exception_ptr error) { Finish(error); });
}

void TNewestWork::Finish(std::exception_ptr error) {
  if (started_ != requested_) {
    if (pending_) StartNewest();
    return;
  }
  pending_ = false;
  show_(error);
}

}  // namespace mottlex

// A run's reporter on the run's own thread: every call is posted, in order,
// to a reporter on the window's thread, so that the window sees exactly the
// calls a run made on its own thread would make, in the same order.
#pragma once

#include "BackgroundWork.h"
#include "RunReporter.h"

namespace mottlex {

class TPostingReporter final : public TRunReporter {
 public:
  // `work` carries the calls; `window` receives them on the window's thread.
  TPostingReporter(TBackgroundWork& work, TRunReporter& window) : work_(work), window_(window) {}

  void AddLogLine(const std::string& text) override;
  void SetRunCaption(const std::string& text) override;
  void ShowImageSize(std::int32_t width, std::int32_t height) override;
  void ShowResult(TResultSlot slot, const std::string& text) override;

 private:
  TBackgroundWork& work_;
  TRunReporter& window_;
};

}  // namespace mottlex

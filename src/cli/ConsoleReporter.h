// Shows a run on a terminal: log lines as they come, then the fields the
// window would show, under the window's labels.
#pragma once

#include <ostream>
#include <string>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex {

class TConsoleReporter : public TRunReporter {
 public:
  explicit TConsoleReporter(std::ostream& out) : out_(out) {}

  void AddLogLine(const std::string& text) override;
  void SetRunCaption(const std::string& text) override;
  void ShowImageSize(std::int32_t width, std::int32_t height) override;
  void ShowResult(TResultSlot slot, const std::string& text) override;

  // The size and result fields, in the window's order from top to bottom.
  void PrintFields() const;

 private:
  std::ostream& out_;
  // The texts the window's fields start with.
  std::string width_ = "pixels";
  std::string height_ = "pixels";
  std::string horizontalLag1_ = "NA";
  std::string horizontalLag2_ = "NA";
  std::string verticalLag1_ = "NA";
  std::string verticalLag2_ = "NA";
};

}  // namespace mottlex

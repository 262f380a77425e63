// A reporter that records every call as one readable line, so that a test
// can compare the whole conversation of a run with what it expects.
#pragma once

#include <string>
#include <vector>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex::testing {

std::string SlotName(TResultSlot slot);

class TRecordingReporter : public TRunReporter {
 public:
  void AddLogLine(const std::string& text) override { calls.push_back("log " + text); }
  void SetRunCaption(const std::string& text) override { calls.push_back("caption " + text); }
  void ShowImageSize(std::int32_t width, std::int32_t height) override {
    calls.push_back("size " + std::to_string(width) + " " + std::to_string(height));
  }
  void ShowResult(TResultSlot slot, const std::string& text) override {
    calls.push_back("result " + SlotName(slot) + " " + text);
  }

  std::vector<std::string> calls;
};

}  // namespace mottlex::testing

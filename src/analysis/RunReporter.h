// How a run talks to whoever shows it (the window, the command line, a test).
#pragma once

#include <cstdint>
#include <string>

namespace mottlex {

// The four result fields of the window.
enum class TResultSlot {
  HorizontalLag1,
  HorizontalLag2,
  VerticalLag1,
  VerticalLag2,
};

// Texts are UTF-8.
class TRunReporter {
 public:
  virtual ~TRunReporter() = default;
  virtual void AddLogLine(const std::string& text) = 0;
  virtual void SetRunCaption(const std::string& text) = 0;
  virtual void ShowImageSize(std::int32_t width, std::int32_t height) = 0;
  virtual void ShowResult(TResultSlot slot, const std::string& text) = 0;
};

}  // namespace mottlex

// The table's progress on a terminal: one line on standard error, rewritten
// in place. Off when standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace mottlex {

class TProgressLine {
 public:
  explicit TProgressLine(std::size_t total);

  // Shows `done` of the total, at most a few times a second.
  void Show(std::size_t done);
  // Removes the line, so that a message or the shell's prompt starts clean.
  void Clear();

 private:
  using TClock = std::chrono::steady_clock;
  std::string Text(std::size_t done) const;

  bool enabled_;
  std::size_t total_;
  TClock::time_point start_ = TClock::now();
  TClock::time_point lastShown_{};
  std::size_t shownWidth_ = 0;
};

}  // namespace mottlex

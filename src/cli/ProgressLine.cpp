/*
 * Formats a run's progress and redraws it over itself on standard error. Show does the throttling
 * and drawing and gets its words from Text; the last drawn width is shared with Clear, which
 * blanks exactly that many columns.
 */
#include "ProgressLine.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace mottlex {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

// Rounds before splitting, so 59.6 becomes 60 and reads "1 min 0 s", never "60 s".
std::string Duration(double seconds) {
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

TProgressLine::TProgressLine(std::size_t total) : enabled_(::isatty(STDERR_FILENO) == 1), total_(total) {}

std::string TProgressLine::Text(std::size_t done) const {
  const double elapsed = std::chrono::duration<double>(TClock::now() - start_).count();
  std::string text = std::to_string(done) + " of " + std::to_string(total_) + " files";
  // Without a finished file or elapsed time there is no rate to divide by, so only the count is
  // shown.
  if (done == 0 || elapsed <= 0) return text;
  const double perSecond = done / elapsed;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", perSecond);
  // 20 of 50 files after 10 s give 2.0 images/s and 30 / 2.0 = 15 s left.
  return text + ", " + rate + " images/s, " + Duration((total_ - done) / perSecond) + " left";
}

void TProgressLine::Show(std::size_t done) {
  if (!enabled_) return;
  const TClock::time_point now = TClock::now();
  // The final count passes the throttle, or the line could stop short of the total.
  if (now - lastShown_ < kRedrawInterval && done < total_) return;
  lastShown_ = now;
  std::string text = Text(done);
  const std::size_t width = text.size();
  // Spaces cover the tail of a longer previous text: 45 characters after 50 get 5 spaces, and 45
  // is what is remembered.
  if (width < shownWidth_) text.append(shownWidth_ - width, ' ');
  shownWidth_ = width;
  std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
}

void TProgressLine::Clear() {
  if (!enabled_ || shownWidth_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(shownWidth_, ' ').c_str());
  std::fflush(stderr);
  shownWidth_ = 0;
  lastShown_ = {};
}

}  // namespace mottlex

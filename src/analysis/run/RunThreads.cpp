#include "run/RunThreads.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace mottlex {
namespace {

// MOTTLEX_THREADS when it is a whole number in range; anything else is
// ignored, as a variable meant for another version would be.
std::optional<int> ThreadsFromEnvironment() {
  const char* text = std::getenv("MOTTLEX_THREADS");
  if (text == nullptr) return std::nullopt;
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || value < 1 || value > kMaxRunThreads) return std::nullopt;
  return value;
}

}  // namespace

int RunThreads(std::optional<int> cap) {
  if (cap) return std::clamp(*cap, 1, kMaxRunThreads);
  if (const std::optional<int> fromEnvironment = ThreadsFromEnvironment()) return *fromEnvironment;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxRunThreads);
}

}  // namespace mottlex

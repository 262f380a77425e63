#include "run/RunThreads.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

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

// The processors this process may run on (`taskset -c 0` leaves one), else
// all the machine has.
int Processors() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int RunThreads(std::optional<int> cap) {
  if (cap) return std::clamp(*cap, 1, kMaxRunThreads);
  if (const std::optional<int> fromEnvironment = ThreadsFromEnvironment()) return *fromEnvironment;
  return std::clamp(Processors(), 1, kMaxRunThreads);
}

}  // namespace mottlex

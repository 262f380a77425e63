// How many threads one run may use for one image: the caller's cap, else the
// MOTTLEX_THREADS environment variable, else every processor the process may
// run on.
// Results never depend on it, only the time a run takes.
#pragma once

#include <optional>

namespace mottlex {

// The most threads a run takes, and the most MOTTLEX_THREADS may ask for.
inline constexpr int kMaxRunThreads = 256;

// `cap` when given (clamped to 1..kMaxRunThreads); else MOTTLEX_THREADS when
// it holds a whole number from 1 to kMaxRunThreads; else the processors the
// process may run on (its affinity: `taskset -c 0` gives 1).
int RunThreads(std::optional<int> cap);

}  // namespace mottlex

// The memory a process holds, for checks that a long series of runs does not
// grow it.
#pragma once

#include <cstdint>

namespace mottlex::robustness {

// Bytes of heap currently handed out by the allocator (the sanitizer's
// allocator when built with AddressSanitizer).
std::uint64_t LiveHeapBytes();

// Resident set size in bytes.
std::uint64_t ResidentBytes();

// True when heap-adjacent measurements are distorted by a sanitizer's
// quarantine and shadow memory, so resident size says nothing.
bool ResidentSizeIsMeaningful();

}  // namespace mottlex::robustness

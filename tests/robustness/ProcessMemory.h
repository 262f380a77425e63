// The memory a process holds, for checks that a long series of runs does not
// grow it.
#pragma once

#include <cstdint>

namespace mottlex::robustness {

// Bytes of heap currently handed out by the allocator (the sanitizer's
// allocator when built with AddressSanitizer).
std::uint64_t LiveHeapBytes();

// The most resident memory the process has held so far, in bytes.
std::uint64_t PeakResidentBytes();

// True when heap-adjacent measurements are distorted by a sanitizer's
// quarantine and shadow memory, so resident size says nothing.
bool ResidentSizeIsMeaningful();

}  // namespace mottlex::robustness

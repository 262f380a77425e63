#include "ProcessMemory.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define MOTTLEX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOTTLEX_UNDER_ASAN 1
#endif
#endif

#ifdef MOTTLEX_UNDER_ASAN
// The sanitizer runtime's public allocator statistics (declared here: not
// every compiler ships the header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace mottlex::robustness {

std::uint64_t LiveHeapBytes() {
#ifdef MOTTLEX_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

std::uint64_t PeakResidentBytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

bool ResidentSizeIsMeaningful() {
#ifdef MOTTLEX_UNDER_ASAN
  return false;
#else
  return true;
#endif
}

}  // namespace mottlex::robustness

#include "StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace mottlex {
namespace {

bool gReported = false;

}  // namespace

void ReportStandardOutputFailure(int error) {
  if (gReported) return;
  gReported = true;
  std::cerr << "mottlex-cli: cannot write standard output";
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n' << std::flush;
}

bool FlushStandardOutput() {
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::cout.good() && !std::ferror(stdout)) return true;
  ReportStandardOutputFailure(error);
  return false;
}

}  // namespace mottlex

// FFTW plans shared by every run of the process: one per segment length and
// batch size, made once and reused. FFTW's planner is not thread-safe, so
// plans are made under a lock; executing a plan on arrays of one's own is,
// so runs on several threads share them.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <string>

namespace mottlex {

// The plan transforming `count` real segments of `length` samples, each
// starting `distance` samples after the one before, into `count` consecutive
// runs of length / 2 + 1 complex bins, on arrays from AllocateReal /
// AllocateComplex. Lives as long as the process.
fftw_plan BatchPlan(int length, int count, int distance);

// Arrays with the alignment the plans were made for; free with FreeFftArray.
double* AllocateReal(std::size_t count);
fftw_complex* AllocateComplex(std::size_t count);
void FreeFftArray(void* array);

// The version of FFTW the process runs with ("3.3.10").
std::string FftwLibraryVersion();

}  // namespace mottlex

#include "stats/FftPlans.h"

#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace mottlex {
namespace {

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// Deterministic planning (no timing of candidates): the same plan, and so
// the same digits, on every run.
fftw_plan MakeBatchPlan(int length, int count) {
  const std::size_t bins = static_cast<std::size_t>(length) / 2 + 1;
  double* in = AllocateReal(static_cast<std::size_t>(length) * count);
  fftw_complex* out = AllocateComplex(bins * count);
  int n[] = {length};
  const int outDistance = static_cast<int>(bins);
  const fftw_plan plan = fftw_plan_many_dft_r2c(1, n, count, in, nullptr, 1, length, out, nullptr, 1, outDistance,
                                                FFTW_ESTIMATE);
  FreeFftArray(in);
  FreeFftArray(out);
  if (plan == nullptr) throw std::bad_alloc();
  return plan;
}

}  // namespace

fftw_plan BatchPlan(int length, int count) {
  // Never destroyed: executions on other threads may still be using them.
  static std::map<std::pair<int, int>, fftw_plan>* plans = new std::map<std::pair<int, int>, fftw_plan>;
  const std::lock_guard<std::mutex> lock(PlannerLock());
  fftw_plan& plan = (*plans)[{length, count}];
  if (plan == nullptr) plan = MakeBatchPlan(length, count);
  return plan;
}

double* AllocateReal(std::size_t count) {
  double* array = fftw_alloc_real(count);
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

fftw_complex* AllocateComplex(std::size_t count) {
  fftw_complex* array = fftw_alloc_complex(count);
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

void FreeFftArray(void* array) { fftw_free(array); }

}  // namespace mottlex

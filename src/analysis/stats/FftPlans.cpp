#include "stats/FftPlans.h"

#include <map>
#include <mutex>
#include <new>
#include <tuple>

namespace mottlex {
namespace {

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// Deterministic planning (no timing of candidates): the same plan, and so
// the same digits, on every run.
fftw_plan MakeBatchPlan(int length, int count, int distance) {
  const std::size_t bins = static_cast<std::size_t>(length) / 2 + 1;
  double* in = AllocateReal(static_cast<std::size_t>(distance) * count);
  fftw_complex* out = AllocateComplex(bins * count);
  int n[] = {length};
  const int outDistance = static_cast<int>(bins);
  const fftw_plan plan = fftw_plan_many_dft_r2c(1, n, count, in, nullptr, 1, distance, out, nullptr, 1, outDistance,
                                                FFTW_ESTIMATE);
  FreeFftArray(in);
  FreeFftArray(out);
  if (plan == nullptr) throw std::bad_alloc();
  return plan;
}

}  // namespace

fftw_plan BatchPlan(int length, int count, int distance) {
  using TKey = std::tuple<int, int, int>;
  // Never destroyed: executions on other threads may still be using them.
  static std::map<TKey, fftw_plan>* plans = new std::map<TKey, fftw_plan>;
  const std::lock_guard<std::mutex> lock(PlannerLock());
  fftw_plan& plan = (*plans)[{length, count, distance}];
  if (plan == nullptr) plan = MakeBatchPlan(length, count, distance);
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

// FFTW names itself with its build: "fftw-3.3.10-sse2-avx".
std::string FftwLibraryVersion() {
  std::string text = fftw_version;
  const std::string lead = "fftw-";
  if (text.rfind(lead, 0) == 0) text.erase(0, lead.size());
  return text.substr(0, text.find('-'));
}

}  // namespace mottlex

#include "run/RowObservers.h"

#include "stats/SpectrumObserver.h"

namespace mottlex {

std::vector<std::unique_ptr<TRowObserver>> RowObserversFor(const TRunOptions& options) {
  std::vector<std::unique_ptr<TRowObserver>> observers;
  if (options.profile == nullptr) return observers;
  if (options.spectrum) {
    observers.push_back(std::make_unique<TSpectrumObserver>(*options.spectrum, options.profile->spectrum));
  }
  return observers;
}

}  // namespace mottlex

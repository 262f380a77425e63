#include "run/RowObservers.h"

namespace mottlex {

std::vector<std::unique_ptr<TRowObserver>> RowObserversFor(const TRunOptions& options) {
  std::vector<std::unique_ptr<TRowObserver>> observers;
  if (options.profile == nullptr) return observers;
  return observers;
}

}  // namespace mottlex

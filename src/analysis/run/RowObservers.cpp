#include "run/RowObservers.h"

#include "image/DisplayCopy.h"

namespace mottlex {

std::vector<std::unique_ptr<TRowObserver>> RowObserversFor(const TRunOptions& options) {
  std::vector<std::unique_ptr<TRowObserver>> observers;
  if (options.profile == nullptr) return observers;
  if (options.displayCopy) observers.push_back(DisplayCopyObserver(options.profile->display));
  return observers;
}

}  // namespace mottlex

#include "run/RowObservers.h"

#include "stats/TileMapObserver.h"

namespace mottlex {

std::vector<std::unique_ptr<TRowObserver>> RowObserversFor(const TRunOptions& options) {
  std::vector<std::unique_ptr<TRowObserver>> observers;
  if (options.profile == nullptr) return observers;
  if (options.tiles) observers.push_back(TileMapObserver(*options.tiles, *options.profile));
  return observers;
}

}  // namespace mottlex

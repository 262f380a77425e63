/*
 * Turns a run's options into the observers that gather its extra results, in a fixed order.
 */
#include "run/RowObservers.h"

#include "image/DisplayCopy.h"
#include "run/KeptSamples.h"
#include "run/RunThreads.h"
#include "stats/TileMapObserver.h"
#include "stats/SpectrumObserver.h"

namespace mottlex {

std::vector<std::unique_ptr<TRowObserver>> RowObserversFor(const TRunOptions& options) {
  std::vector<std::unique_ptr<TRowObserver>> observers;
  // This comes before the keep request is looked at, so a run without a profile keeps no samples
  // either.
  if (options.profile == nullptr) return observers;
  if (options.displayCopy) observers.push_back(DisplayCopyObserver(options.profile->display));
  // Kept samples stand for the whole image, so a run on a region keeps none.
  if (options.keep && !options.region) observers.push_back(KeepingObserver(*options.keep));
  if (options.tiles) observers.push_back(TileMapObserver(*options.tiles, options.region, *options.profile));
  if (options.spectrum) {
    // The options are const, so the resolved thread count goes into a copy.
    TSpectrumSettings spectrum = *options.spectrum;
    spectrum.threads = RunThreads(options.threads);
    observers.push_back(std::make_unique<TSpectrumObserver>(spectrum, options.profile->spectrum));
  }
  return observers;
}

}  // namespace mottlex

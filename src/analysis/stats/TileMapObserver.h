// The tile map of a run, gathered from the rows the sums engine reads: each
// band of whole tiles feeds the engine's tile passes, and the map goes into
// the run's profile once the last row has been read.
#pragma once

#include <memory>
#include <optional>

#include "image/ImageRegion.h"
#include "image/RowObserver.h"
#include "image/TileGrid.h"
#include "stats/NoiseProfile.h"

namespace mottlex {

// `profile` must outlive the observer. The run has checked `size` against
// the image (TileGridOf); an image it refuses gets no tile map. `region`:
// the rectangle measured, whose corner the map records as its origin.
std::unique_ptr<TRowObserver> TileMapObserver(const TTileSize& size, const std::optional<TImageRegion>& region,
                                              TNoiseProfile& profile);

}  // namespace mottlex

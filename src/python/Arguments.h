// The module's keyword arguments as the run's settings. The Python side
// checks their types and ranges; the tile size's text is read by the core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "image/ImageRegion.h"
#include "image/ImageStore.h"
#include "image/TileGrid.h"
#include "stats/NoiseSpectrum.h"

namespace mottlex::python {

// (x, y, width, height), or none.
using TRegionArgument = std::optional<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>>;

std::optional<TImageRegion> RegionOf(const TRegionArgument& region);

// "64", "64px" or "1.27mm", read as the command line reads --tiles; a
// malformed size raises ValueError naming `tiles`.
std::optional<TTileSize> TileSizeOf(const std::optional<std::string>& tiles);

// The spectrum's settings when `spectrum` asks for one.
std::optional<TSpectrumSettings> SpectrumOf(bool spectrum, int segment, double peakRatio, int peakNeighbours);

// The pixel store of the runs on the calling thread, made once per thread and
// reused: a fresh 4 MiB store for every run costs more than a small image's
// measurement where the allocator hands large blocks back at once (Dask's
// workers set MALLOC_TRIM_THRESHOLD_).
TGrayImage& ThreadPixelStore();

}  // namespace mottlex::python

/*
 * Converts the Python arguments into the core's types, an option that was not given becoming an
 * empty optional, and holds each thread's pixel store.
 */
#include "Arguments.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <variant>

namespace py = pybind11;

namespace mottlex::python {

std::optional<TImageRegion> RegionOf(const TRegionArgument& region) {
  if (!region) return std::nullopt;
  const auto [x, y, width, height] = *region;
  return TImageRegion{x, y, width, height};
}

std::optional<TTileSize> TileSizeOf(const std::optional<std::string>& tiles) {
  if (!tiles) return std::nullopt;
  const auto size = ParseTileSize(*tiles);
  // A text that does not parse throws here, so the std::get below finds a size in the variant.
  if (const TTileSizeProblem* problem = std::get_if<TTileSizeProblem>(&size)) {
    throw py::value_error("tiles: '" + *tiles + "': " + TileSizeProblemText(*problem));
  }
  return std::get<TTileSize>(size);
}

// The reference is valid until the calling thread ends. Later runs on that thread write into the
// same store, so nothing kept from a run may point into it.
TGrayImage& ThreadPixelStore() {
  // Left uninitialised: a load writes every pixel it measures.
  thread_local const std::unique_ptr<TGrayImage> store(new TGrayImage);
  return *store;
}

std::optional<TSpectrumSettings> SpectrumOf(bool spectrum, int segment, double peakRatio, int peakNeighbours) {
  if (!spectrum) return std::nullopt;
  TSpectrumSettings settings;
  settings.segmentLength = segment;
  settings.peaks.ratio = peakRatio;
  settings.peaks.neighbours = peakNeighbours;
  return settings;
}

}  // namespace mottlex::python

/*
 * Asks the decoder and FFT modules for their versions at each call and stores nothing.
 */
#include "run/LibraryVersions.h"

#include "decode/ImageDecoder.h"
#include "stats/FftPlans.h"

namespace mottlex {

std::vector<TLibraryVersion> CoreLibraryVersions() {
  return {{"libpng", PngLibraryVersion()}, {"libtiff", TiffLibraryVersion()}, {"FFTW", FftwLibraryVersion()}};
}

}  // namespace mottlex

#include "TiffRows.h"

namespace mottlex {

// Placeholder until the Tiff decoder lands: every such file is refused.
TLoadResult OpenTiffRows(std::unique_ptr<InputFile>) {
  TLoadResult result;
  result.outcome = TLoadOutcome::UnsupportedSamples;
  return result;
}

}  // namespace mottlex

#include "PngRows.h"

namespace mottlex {

// Placeholder until the Png decoder lands: every such file is refused.
TLoadResult OpenPngRows(std::unique_ptr<InputFile>) {
  TLoadResult result;
  result.outcome = TLoadOutcome::UnsupportedSamples;
  return result;
}

}  // namespace mottlex

#include "PnmRows.h"

namespace mottlex {

// Placeholder until the Pnm decoder lands: every such file is refused.
TLoadResult OpenPnmRows(std::unique_ptr<InputFile>) {
  TLoadResult result;
  result.outcome = TLoadOutcome::UnsupportedSamples;
  return result;
}

}  // namespace mottlex

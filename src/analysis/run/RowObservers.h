// The row observers a run's options ask for (tiles, spectra, the window's
// display copy, the samples kept for regions): each is fed the rows the sums
// engine reads and leaves its result in the run's profile (the kept samples:
// in the keep request).
#pragma once

#include <memory>
#include <vector>

#include "image/RowObserver.h"
#include "run/AnalysisRun.h"

namespace mottlex {

// None without a profile to fill.
std::vector<std::unique_ptr<TRowObserver>> RowObserversFor(const TRunOptions& options);

}  // namespace mottlex

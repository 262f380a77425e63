// Repeat scans of one target measured together: the first scan as a single
// run measures it, then the split of the noise into its temporal and
// fixed-pattern parts, with their plot and table when asked for.
#pragma once

#include "CliOptions.h"

namespace mottlex {

// options.inputs are the scans (two or more; the caller checks).
int RunRepeatScans(const TCliOptions& options);

}  // namespace mottlex

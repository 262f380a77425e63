// One image measured as the window's Execute does, with the profile's plot
// and table when asked for.
#pragma once

#include "CliOptions.h"
#include "run/AnalysisRun.h"

namespace mottlex {

// Exit statuses of the command line.
inline constexpr int kExitMeasured = 0;  // success, or an image without noise
inline constexpr int kExitFailed = 1;    // any other way out of a run
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInvalidOp = 3;  // image too small to measure

int RunSingleImage(const TCliOptions& options);

// The exit status of a run that ended as `result` (the files it was asked
// for aside).
int ExitStatusOf(const TRunResult& result);

}  // namespace mottlex

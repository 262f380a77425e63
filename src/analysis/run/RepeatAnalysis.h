// A run on repeat scans of one target: their noise split into the part that
// changes from scan to scan (temporal) and the part they share (the fixed
// pattern), lag by lag. The window and the command line start it here.
#pragma once

#include <string>
#include <vector>

#include "RunReporter.h"
#include "run/AnalysisRun.h"
#include "run/ImageSource.h"
#include "stats/RepeatProfile.h"

namespace mottlex {

// Measures the first of `paths` exactly as RunAnalysis measures an image on
// its own (the same result file, log lines, fields and, in options.profile,
// profile), reading the other scans row by row beside it (the same region
// of each), and leaves the split of lags 1..options.profileLags in `split`.
// Two to kMaxSummedImages scans of one size and bit depth; otherwise, or
// when a scan cannot be read, the run ends with its message (a scan's own
// load message, then the line naming the scan) and result.repeat says why.
// Throws EInvalidOp as RunAnalysis does, `split` then holding the message.
TRunResult RunRepeatAnalysis(const std::vector<std::string>& paths, TRunReporter& reporter, TRepeatProfile& split,
                             const TRunOptions& options = {});

// The same on scans from anywhere: files, or samples in memory.
TRunResult RunRepeatAnalysisOf(const std::vector<TImageSource>& scans, TRunReporter& reporter,
                               TRepeatProfile& split, const TRunOptions& options = {});

}  // namespace mottlex

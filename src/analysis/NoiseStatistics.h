// The statistics stage: the 21 noise statistics into "resultSD.csv", the
// lag-1 and lag-2 ratios of both directions to the reporter.
#pragma once

#include <cstdint>
#include <string>

#include "AnalysisTypes.h"
#include "NoiseSums.h"
#include "ResultFile.h"

namespace mottlex {

// Measures the top-left width x height corner of `grid`. Calls only
// reporter.ShowResult. Throws EInvalidOp (with the file closed and the lines
// before it written) at the first window holding fewer than two values.
TNoiseOutcome MeasureNoise(const TSampleGrid& grid, std::int32_t width, std::int32_t height,
                           TRunReporter& reporter);

// The same from sums already gathered (images streamed row by row): the
// result file is opened only now, so a refused image never touches it. It
// goes to `resultPath`; an empty one writes no file.
TNoiseOutcome MeasureNoise(const TNoiseSums& sums, TRunReporter& reporter,
                           const std::string& resultPath = kResultFileName);

}  // namespace mottlex

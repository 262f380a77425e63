// One run of the tool's action: load, convert, measure, report.
#pragma once

#include <string>

#include "AnalysisTypes.h"

namespace mottlex {

// How a run ended, for callers that need an exit status (the command line).
// The window ignores it: everything the user sees goes through the reporter.
enum class TRunEnd {
  Measured,
  NoNoise,
  Failed,
};

// Runs the analysis on the bitmap at `path` using the program's image store
// and sample grid. Every message, caption and field change goes through
// `reporter`. Throws EInvalidOp when the image is too small to measure (after
// setting the caption back to "Execute").
TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter);

// The same run on explicitly given matrices (tests, benchmarks).
TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter,
                    TGrayImage& image, TSampleGrid& grid);

}  // namespace mottlex

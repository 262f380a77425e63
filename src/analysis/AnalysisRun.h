// One run of the tool's action: load, convert, measure, report.
#pragma once

#include <string>

#include "AnalysisTypes.h"
#include "NoiseProfile.h"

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

// The same run, also filling `profile` to lag `profileLags` (at most the
// image's shorter side less one). Whatever the run's end, `profile` then
// belongs to this run: its numbers, or the message it ended with (the
// error's message when it throws EInvalidOp). The reporter sees exactly
// what it sees without a profile.
TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, int profileLags, TNoiseProfile& profile);

}  // namespace mottlex

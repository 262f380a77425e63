// One run of the tool's action: load, convert, measure, report.
#pragma once

#include <optional>
#include <string>

#include "AnalysisTypes.h"
#include "ImageRegion.h"
#include "NoiseProfile.h"
#include "ResultFile.h"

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

// What a run may do differently from the window's Execute.
struct TRunOptions {
  // The profile's lags (at most the image's shorter side less one).
  int profileLags = kDefaultProfileLags;
  // Profile lags past the result file's are gathered only when a direction
  // has not reached its grain length by then (reading the image once more):
  // for tables, which show the grain length but no longer lags.
  bool longLagsForGrainOnly = false;
  // Measure only this rectangle.
  std::optional<TImageRegion> region;
  // Where the result file goes; empty: no file.
  std::string resultFile = kResultFileName;
  // The pixel store a bitmap loads into; runs on other threads give their
  // own, and their images are streamed from it, leaving the program's grid
  // alone. Null: the program's store and grid.
  TGrayImage* store = nullptr;
};

// The general run: the profile as above, with `options`.
TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, const TRunOptions& options,
                    TNoiseProfile& profile);

}  // namespace mottlex

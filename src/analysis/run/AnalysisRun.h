// One run of the tool's action: load, measure, report. The window, the
// command line, the tests and the benchmarks all start runs here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/ImageRegion.h"
#include "image/ImageStore.h"
#include "image/TileGrid.h"
#include "Outcomes.h"
#include "output/ResultFile.h"
#include "run/ImageSource.h"
#include "RunMessages.h"
#include "RunReporter.h"
#include "stats/NoiseProfile.h"
#include "stats/NoiseSpectrum.h"

namespace mottlex {

struct TKeepRequest;

// What a run may do differently from the window's plain Execute.
struct TRunOptions {
  // Measure only this rectangle.
  std::optional<TImageRegion> region;
  // The profile's lags (at most the image's shorter side less one).
  int profileLags = kDefaultProfileLags;
  // Profile lags past the result file's are gathered only when a direction
  // has not reached its grain length by then (reading the image once more):
  // for tables, which show the grain length but no longer lags.
  bool longLagsForGrainOnly = false;
  // With longLagsForGrainOnly: the lags the first reading gathers (at least
  // the result file's), for callers that show more lags than the file's.
  int firstReadingLags = kResultLags;
  // Where the result file goes; empty: no file.
  std::string resultFile = kResultFileName;
  // Also the result file's bytes, whether a file is written or not.
  std::string* resultText = nullptr;
  // The pixel store a bitmap loads into. Runs on other threads give their
  // own, and their images are streamed from it, leaving the program's grid
  // alone; with `grid` too, an image in the store is measured in that grid
  // (tests, benchmarks). Null: the program's store and grid.
  TGrayImage* store = nullptr;
  TSampleGrid* grid = nullptr;
  // Filled with the noise profile however the run ends: its numbers, or the
  // message the run ended with (the error's message when it throws
  // EInvalidOp). The reporter sees exactly what it sees without a profile.
  TNoiseProfile* profile = nullptr;
  // With a profile: also make the window's picture of the image (or region)
  // from the rows as they are read, into profile->display.
  bool displayCopy = false;
  // Cut the measured image (or region) into tiles of this size and leave
  // their map in `profile` (needed). A size that makes no whole tile is
  // refused once the header has been read, as a region that does not fit
  // is, before anything is measured.
  std::optional<TTileSize> tiles;
  // With a profile: also its noise power spectra, from the same reading.
  std::optional<TSpectrumSettings> spectrum;
  // With a profile, on a whole image: also keep its samples, within the
  // request's budget, for later runs on its regions (KeptSource).
  TKeepRequest* keep = nullptr;
  // The most threads this run takes for its image (RunThreads: none given,
  // MOTTLEX_THREADS or every processor). A table measuring an image on each
  // processor gives 1.
  std::optional<int> threads;
};

// How the run ended and the outcome that decided it.
struct TRunResult {
  TRunEnd end = TRunEnd::Failed;
  // The loader's outcome (a region or a tile size that does not fit counts
  // as the load's);
  // Loaded once the whole image has been read.
  TLoadOutcome load = TLoadOutcome::InputNotOpened;
  // The statistics stage's outcome, when it was reached.
  std::optional<TNoiseOutcome> noise;
  // Why a run on repeat scans refused them (RunRepeatAnalysis), when it did.
  std::optional<TRepeatOutcome> repeat;
  // What the run logged of how it ended, in order (a refusal of repeat scans
  // names the scan after the scan's own message), with the English texts.
  std::vector<TOutcomeReport> reports;
};

// Runs the analysis on the image at `path`. Every message, caption and field
// change goes through `reporter`. Throws EInvalidOp when the image is too
// small to measure (after setting the caption back to "Execute").
TRunResult RunAnalysis(const std::string& path, TRunReporter& reporter, const TRunOptions& options = {});

// The same on an image from anywhere: a file, or samples in memory.
TRunResult RunAnalysis(const TImageSource& source, TRunReporter& reporter, const TRunOptions& options = {});

}  // namespace mottlex

#include "AnalysisRun.h"

#include "BitmapLoader.h"
#include "ImageLoader.h"
#include "ImageStore.h"
#include "NoiseStatistics.h"
#include "NoiseSums.h"
#include "RunMessages.h"

namespace mottlex {
namespace {

void Log(TRunReporter& reporter, const TOutcomeReport& report) {
  if (report.emptyLineFirst) reporter.AddLogLine("");
  reporter.AddLogLine(report.message);
}

TRunEnd ReportLoadFailure(TRunReporter& reporter, const TLoadResult& load) {
  const TOutcomeReport report = ReportOf(load.outcome);
  if (report.showsSize && load.sizeRead) reporter.ShowImageSize(load.width, load.height);
  Log(reporter, report);
  return TRunEnd::Failed;
}

void ShowNotAvailable(TRunReporter& reporter) {
  for (TResultSlot slot : {TResultSlot::HorizontalLag1, TResultSlot::HorizontalLag2, TResultSlot::VerticalLag1,
                           TResultSlot::VerticalLag2}) {
    reporter.ShowResult(slot, RunText::kNotAvailable);
  }
}

TRunEnd ReportNoise(TRunReporter& reporter, TNoiseOutcome noise) {
  Log(reporter, ReportOf(noise));
  switch (noise) {
    case TNoiseOutcome::NoNoise:
      ShowNotAvailable(reporter);
      return TRunEnd::NoNoise;
    case TNoiseOutcome::Measured:
      return TRunEnd::Measured;
    default:
      return TRunEnd::Failed;
  }
}

// An image the store holds: the grid is refilled and measured.
TRunEnd MeasureStored(const TLoadResult& load, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  FillSampleGrid(image, grid);
  return ReportNoise(reporter, MeasureNoise(grid, load.width, load.height, reporter));
}

// Any other image: its rows go through the sums engine as they are decoded;
// the result file is touched only once the whole image has been read.
TRunEnd MeasureStreamed(TRowReader& rows, TRunReporter& reporter) {
  if (rows.Info().morePages) reporter.AddLogLine(RunText::kFirstPageOnly);
  TNoiseSums sums;
  const TLoadOutcome read = GatherNoiseSums(rows, sums);
  if (read != TLoadOutcome::Loaded) {
    Log(reporter, ReportOf(read));
    return TRunEnd::Failed;
  }
  return ReportNoise(reporter, MeasureNoise(sums, reporter));
}

TRunEnd LoadAndMeasure(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  const TLoadResult load = LoadGrayImage(path, image);
  if (load.outcome != TLoadOutcome::Loaded) return ReportLoadFailure(reporter, load);
  reporter.ShowImageSize(load.width, load.height);
  if (load.rows) return MeasureStreamed(*load.rows, reporter);
  return MeasureStored(load, reporter, image, grid);
}

}  // namespace

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter) {
  return RunAnalysis(path, reporter, ProgramImage(), ProgramGrid());
}

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  TRunEnd end;
  try {
    end = LoadAndMeasure(path, reporter, image, grid);
  } catch (...) {
    // The statistics stage's error goes on to the caller's error report; the
    // button must not stay "Working".
    reporter.SetRunCaption(RunText::kIdleCaption);
    throw;
  }
  reporter.SetRunCaption(RunText::kIdleCaption);
  return end;
}

}  // namespace mottlex

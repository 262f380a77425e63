#include "AnalysisRun.h"

#include "BitmapLoader.h"
#include "ImageStore.h"
#include "NoiseStatistics.h"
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

TRunEnd LoadAndMeasure(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  const TLoadResult load = LoadGrayBitmap(path, image);
  if (load.outcome != TLoadOutcome::Loaded) return ReportLoadFailure(reporter, load);
  reporter.ShowImageSize(load.width, load.height);

  FillSampleGrid(image, grid);
  const TNoiseOutcome noise = MeasureNoise(grid, load.width, load.height, reporter);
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

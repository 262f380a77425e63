#include "AnalysisRun.h"

#include <algorithm>
#include <filesystem>

#include "BitmapLoader.h"
#include "Exceptions.h"
#include "ImageLoader.h"
#include "ImageStore.h"
#include "NoiseStatistics.h"
#include "NoiseSums.h"
#include "ResultFile.h"
#include "RunMessages.h"

namespace mottlex {
namespace {

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// One run: the reporter it talks to and, when asked for, the profile it
// fills on the way.
class TRun {
 public:
  TRun(TRunReporter& reporter, TNoiseProfile* profile, int profileLags)
      : reporter_(reporter), profile_(profile), profileLags_(profileLags) {}

  TRunEnd LoadAndMeasure(const std::string& path, TGrayImage& image, TSampleGrid& grid) {
    if (profile_) profile_->imagePath = AbsolutePath(path);
    const TLoadResult load = LoadGrayImage(path, image);
    if (load.outcome != TLoadOutcome::Loaded) return ReportLoadFailure(load);
    reporter_.ShowImageSize(load.width, load.height);
    if (profile_) DescribeImage(load);
    if (load.rows) return MeasureStreamed(*load.rows);
    return MeasureStored(load, image, grid);
  }

 private:
  void Log(const TOutcomeReport& report) {
    if (report.emptyLineFirst) reporter_.AddLogLine("");
    reporter_.AddLogLine(report.message);
    if (profile_) profile_->message = report.message;
  }

  TRunEnd ReportLoadFailure(const TLoadResult& load) {
    const TOutcomeReport report = ReportOf(load.outcome);
    if (report.showsSize && load.sizeRead) reporter_.ShowImageSize(load.width, load.height);
    Log(report);
    return TRunEnd::Failed;
  }

  void ShowNotAvailable() {
    for (TResultSlot slot : {TResultSlot::HorizontalLag1, TResultSlot::HorizontalLag2, TResultSlot::VerticalLag1,
                             TResultSlot::VerticalLag2}) {
      reporter_.ShowResult(slot, RunText::kNotAvailable);
    }
  }

  TRunEnd ReportNoise(TNoiseOutcome noise) {
    Log(ReportOf(noise));
    switch (noise) {
      case TNoiseOutcome::NoNoise:
        ShowNotAvailable();
        return TRunEnd::NoNoise;
      case TNoiseOutcome::Measured:
        return TRunEnd::Measured;
      default:
        return TRunEnd::Failed;
    }
  }

  // An image the store holds: the grid is refilled and measured. The
  // profile's longer lags take a second pass over the grid, so that the
  // result file and the fields come as fast as without a profile.
  TRunEnd MeasureStored(const TLoadResult& load, TGrayImage& image, TSampleGrid& grid) {
    FillSampleGrid(image, grid);
    const TRunEnd end = ReportNoise(MeasureNoise(grid, load.width, load.height, reporter_));
    if (profile_ && end != TRunEnd::Failed) {
      const int lags = ProfileLags(profileLags_, load.width, load.height);
      FinishProfile(GatherNoiseSums(grid, load.width, load.height, lags), lags);
    }
    return end;
  }

  // Any other image: its rows go through the sums engine as they are decoded,
  // gathering the profile's lags in the same pass; the result file is
  // touched only once the whole image has been read.
  TRunEnd MeasureStreamed(TRowReader& rows) {
    if (rows.Info().morePages) reporter_.AddLogLine(RunText::kFirstPageOnly);
    const int profileLags = profile_ ? ProfileLags(profileLags_, rows.Info().width, rows.Info().height) : 0;
    TNoiseSums sums;
    const TLoadOutcome read = GatherNoiseSums(rows, sums, std::max(kResultLags, profileLags));
    if (read != TLoadOutcome::Loaded) {
      Log(ReportOf(read));
      return TRunEnd::Failed;
    }
    const TRunEnd end = ReportNoise(MeasureNoise(sums, reporter_));
    if (profile_ && end != TRunEnd::Failed) FinishProfile(sums, profileLags);
    return end;
  }

  void DescribeImage(const TLoadResult& load) {
    const TImageInfo& info = load.rows ? load.rows->Info() : load.info;
    profile_->width = load.width;
    profile_->height = load.height;
    profile_->bitsPerSample = info.bitsPerSample;
    profile_->pixelsPerMetreX = info.pixelsPerMetreX;
    profile_->pixelsPerMetreY = info.pixelsPerMetreY;
  }

  void FinishProfile(const TNoiseSums& sums, int lags) {
    FillProfile(sums, lags, *profile_);
    profile_->measured = true;
    profile_->resultFilePath = AbsolutePath(kResultFileName);
  }

  TRunReporter& reporter_;
  TNoiseProfile* profile_;
  int profileLags_;
};

// No numbers: the profile keeps only its image and the error's message.
void EndProfileWith(const std::string& message, TNoiseProfile& profile) {
  TNoiseProfile ended;
  ended.message = message;
  ended.imagePath = profile.imagePath;
  profile = std::move(ended);
}

TRunEnd Run(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid,
            TNoiseProfile* profile, int profileLags) {
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  TRunEnd end;
  try {
    end = TRun(reporter, profile, profileLags).LoadAndMeasure(path, image, grid);
  } catch (const Exception& error) {
    // The statistics stage's error goes on to the caller's error report; the
    // button must not stay "Working", and the profile says what happened.
    if (profile) EndProfileWith(error.Message(), *profile);
    reporter.SetRunCaption(RunText::kIdleCaption);
    throw;
  } catch (...) {
    reporter.SetRunCaption(RunText::kIdleCaption);
    throw;
  }
  reporter.SetRunCaption(RunText::kIdleCaption);
  return end;
}

}  // namespace

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter) {
  return RunAnalysis(path, reporter, ProgramImage(), ProgramGrid());
}

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  return Run(path, reporter, image, grid, nullptr, 0);
}

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, int profileLags, TNoiseProfile& profile) {
  profile = {};
  return Run(path, reporter, ProgramImage(), ProgramGrid(), &profile, profileLags);
}

}  // namespace mottlex

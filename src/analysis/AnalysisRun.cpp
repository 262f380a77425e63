#include "AnalysisRun.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "BitmapLoader.h"
#include "Exceptions.h"
#include "ImageLoader.h"
#include "ImageStore.h"
#include "NoiseStatistics.h"
#include "NoiseSums.h"
#include "RunMessages.h"

namespace mottlex {
namespace {

using TGridSource = std::function<TSampleGrid*()>;

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// One run: the reporter it talks to, what it was asked for, and, when asked
// for, the profile it fills on the way.
class TRun {
 public:
  TRun(TRunReporter& reporter, const TRunOptions& options, TNoiseProfile* profile)
      : reporter_(reporter), options_(options), profile_(profile) {}

  // `grid` gives the grid when an image in the store is measured (and maps it
  // in only then); it gives none to runs that stream every image.
  TRunEnd LoadAndMeasure(const std::string& path, TGrayImage& image, const TGridSource& grid) {
    if (profile_) profile_->imagePath = AbsolutePath(path);
    TLoadResult load = LoadGrayImage(path, image);
    if (load.outcome != TLoadOutcome::Loaded) return ReportLoadFailure(load);
    if (options_.region) return MeasureRegion(load, image, *options_.region);
    reporter_.ShowImageSize(load.width, load.height);
    if (profile_) DescribeImage(load, load.width, load.height);
    if (load.rows) return MeasureStreamed(*load.rows, path);
    TSampleGrid* cells = grid();
    if (!cells) return MeasureStreamed(*StoreRows(image), path);
    return MeasureStored(load, image, *cells);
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

  // The rectangle is measured as an image of its own: its size is the one
  // shown, its rows are streamed from the decoder or the store.
  TRunEnd MeasureRegion(TLoadResult& load, const TGrayImage& image, const TImageRegion& region) {
    const TLoadOutcome fits = CheckRegion(region, load.width, load.height);
    if (fits != TLoadOutcome::Loaded) {
      load.outcome = fits;
      return ReportLoadFailure(load);
    }
    reporter_.ShowImageSize(region.width, region.height);
    if (profile_) DescribeImage(load, region.width, region.height);
    auto rows = RegionRows(load.rows ? std::move(load.rows) : StoreRows(image), region);
    return MeasureStreamed(*rows, "");
  }

  // An image the program's store holds: the grid is refilled and measured.
  // The profile's longer lags take a second pass over the grid, so that the
  // result file and the fields come as fast as without a profile.
  TRunEnd MeasureStored(const TLoadResult& load, TGrayImage& image, TSampleGrid& grid) {
    FillSampleGrid(image, grid);
    const TRunEnd end = ReportNoise(MeasureNoise(grid, load.width, load.height, reporter_));
    if (profile_ && end != TRunEnd::Failed) {
      const int lags = ProfileLags(options_.profileLags, load.width, load.height);
      FinishProfile(GatherNoiseSums(grid, load.width, load.height, lags), lags);
    }
    return end;
  }

  // Any other image: its rows go through the sums engine as they are decoded,
  // gathering the profile's lags in the same pass; the result file is
  // touched only once the whole image has been read. `path` reopens the
  // image when longer lags are wanted after all (empty: never).
  TRunEnd MeasureStreamed(TRowReader& rows, const std::string& path) {
    const TImageInfo info = rows.Info();
    if (info.morePages) reporter_.AddLogLine(RunText::kFirstPageOnly);
    const int profileLags = profile_ ? ProfileLags(options_.profileLags, info.width, info.height) : 0;
    const bool grainOnly = options_.longLagsForGrainOnly && !path.empty();
    TNoiseSums sums;
    const TLoadOutcome read =
        GatherNoiseSums(rows, sums, grainOnly ? kResultLags : std::max(kResultLags, profileLags));
    if (read != TLoadOutcome::Loaded) {
      Log(ReportOf(read));
      return TRunEnd::Failed;
    }
    const TRunEnd end = ReportNoise(MeasureNoise(sums, reporter_, options_.resultFile));
    if (!profile_ || end == TRunEnd::Failed) return end;
    FinishProfile(sums, std::min(profileLags, sums.Lags()));
    if (grainOnly && profileLags > kResultLags && !GrainsReached()) GatherLongLags(path, profileLags);
    return end;
  }

  bool GrainsReached() const {
    return profile_->noNoise || (profile_->grainVertical->reached && profile_->grainHorizontal->reached);
  }

  // The second reading for the grain length; the image has already been read
  // whole once, so a failure now (the file changed) leaves the first
  // reading's profile.
  void GatherLongLags(const std::string& path, int lags) {
    auto store = std::make_unique<TGrayImage>();
    TLoadResult load = LoadGrayImage(path, *store);
    if (load.outcome != TLoadOutcome::Loaded) return;
    auto rows = load.rows ? std::move(load.rows) : StoreRows(*store);
    TNoiseSums sums;
    if (GatherNoiseSums(*rows, sums, lags) == TLoadOutcome::Loaded) FinishProfile(sums, lags);
  }

  void DescribeImage(const TLoadResult& load, std::int32_t width, std::int32_t height) {
    const TImageInfo& info = load.rows ? load.rows->Info() : load.info;
    profile_->width = width;
    profile_->height = height;
    profile_->bitsPerSample = info.bitsPerSample;
    profile_->pixelsPerMetreX = info.pixelsPerMetreX;
    profile_->pixelsPerMetreY = info.pixelsPerMetreY;
  }

  void FinishProfile(const TNoiseSums& sums, int lags) {
    FillProfile(sums, lags, *profile_);
    profile_->measured = true;
    profile_->resultFilePath = AbsolutePath(options_.resultFile);
  }

  TRunReporter& reporter_;
  const TRunOptions& options_;
  TNoiseProfile* profile_;
};

// No numbers: the profile keeps only its image and the error's message.
void EndProfileWith(const std::string& message, TNoiseProfile& profile) {
  TNoiseProfile ended;
  ended.message = message;
  ended.imagePath = profile.imagePath;
  profile = std::move(ended);
}

TRunEnd Run(const std::string& path, TRunReporter& reporter, const TRunOptions& options, TGrayImage& image,
            const TGridSource& grid, TNoiseProfile* profile) {
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  TRunEnd end;
  try {
    end = TRun(reporter, options, profile).LoadAndMeasure(path, image, grid);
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

// The program's grid, prepared (and its 32 MiB mapped in) on first use.
TSampleGrid* ProgramGridWhenNeeded() { return &ProgramGrid(); }

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter) {
  return Run(path, reporter, TRunOptions{}, ProgramImage(), ProgramGridWhenNeeded, nullptr);
}

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid) {
  return Run(path, reporter, TRunOptions{}, image, [&grid] { return &grid; }, nullptr);
}

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, int profileLags, TNoiseProfile& profile) {
  TRunOptions options;
  options.profileLags = profileLags;
  return RunAnalysis(path, reporter, options, profile);
}

TRunEnd RunAnalysis(const std::string& path, TRunReporter& reporter, const TRunOptions& options,
                    TNoiseProfile& profile) {
  profile = {};
  if (options.store) return Run(path, reporter, options, *options.store, [] { return nullptr; }, &profile);
  return Run(path, reporter, options, ProgramImage(), ProgramGridWhenNeeded, &profile);
}

}  // namespace mottlex

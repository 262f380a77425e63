#include "run/AnalysisRun.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "decode/ImageDecoder.h"
#include "Exceptions.h"
#include "image/RowObserver.h"
#include "RunMessages.h"
#include "run/RowObservers.h"
#include "stats/NoiseSums.h"

namespace mottlex {
namespace {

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
  TRun(TRunReporter& reporter, const TRunOptions& options)
      : reporter_(reporter), options_(options), profile_(options.profile), observers_(RowObserversFor(options)) {}

  TRunResult LoadAndMeasure(const std::string& path) {
    if (profile_) profile_->imagePath = AbsolutePath(path);
    TGrayImage& image = options_.store ? *options_.store : ProgramImage();
    TLoadResult load = LoadGrayImage(path, image);
    result_.load = load.outcome;
    if (load.outcome != TLoadOutcome::Loaded) return ReportLoadFailure(load);
    if (options_.region) return MeasureRegion(load, image, *options_.region);
    reporter_.ShowImageSize(load.width, load.height);
    if (profile_) DescribeImage(load.info, load.width, load.height);
    if (load.rows) return MeasureStreamed(std::move(load.rows), path);
    // Runs on a store of their own stream it unless they bring a grid; the
    // program's grid is mapped in only when an image in its store is measured.
    TSampleGrid* grid = options_.store ? options_.grid : &ProgramGrid();
    if (!grid) return MeasureStreamed(StoreRows(image, load.info), path);
    return MeasureStored(load, image, *grid);
  }

 private:
  void Log(const TOutcomeReport& report) {
    if (report.emptyLineFirst) reporter_.AddLogLine("");
    reporter_.AddLogLine(report.message);
    if (profile_) profile_->message = report.message;
  }

  TRunResult ReportLoadFailure(const TLoadResult& load) {
    const TOutcomeReport report = ReportOf(load.outcome);
    if (report.showsSize && load.sizeRead) reporter_.ShowImageSize(load.width, load.height);
    Log(report);
    result_.end = TRunEnd::Failed;
    return result_;
  }

  void ShowNotAvailable() {
    for (TResultSlot slot : {TResultSlot::HorizontalLag1, TResultSlot::HorizontalLag2, TResultSlot::VerticalLag1,
                             TResultSlot::VerticalLag2}) {
      reporter_.ShowResult(slot, RunText::kNotAvailable);
    }
  }

  TRunEnd ReportNoise(TNoiseOutcome noise) {
    result_.noise = noise;
    Log(ReportOf(noise));
    switch (noise) {
      case TNoiseOutcome::NoNoise:
        ShowNotAvailable();
        return result_.end = TRunEnd::NoNoise;
      case TNoiseOutcome::Measured:
        return result_.end = TRunEnd::Measured;
      default:
        return result_.end = TRunEnd::Failed;
    }
  }

  // The rectangle is measured as an image of its own: its size is the one
  // shown, its rows are streamed from the decoder or the store.
  TRunResult MeasureRegion(TLoadResult& load, const TGrayImage& image, const TImageRegion& region) {
    if (const TLoadFailure fits = CheckRegion(region, load.width, load.height)) {
      load.outcome = *fits;
      result_.load = *fits;
      return ReportLoadFailure(load);
    }
    reporter_.ShowImageSize(region.width, region.height);
    if (profile_) DescribeImage(load.info, region.width, region.height);
    return MeasureStreamed(RegionRows(load.rows ? std::move(load.rows) : StoreRows(image, load.info), region), "");
  }

  // An image the program's store holds: the grid is refilled and measured.
  // The profile's longer lags, and whatever the row observers compute, take
  // further passes, so that the result file and the fields come as fast as
  // without them.
  TRunResult MeasureStored(const TLoadResult& load, TGrayImage& image, TSampleGrid& grid) {
    FillSampleGrid(image, grid);
    const TRunEnd end = ReportNoise(MeasureNoise(grid, load.width, load.height, reporter_));
    if (profile_ && end != TRunEnd::Failed) {
      const int lags = ProfileLags(options_.profileLags, load.width, load.height);
      FinishProfile(GatherNoiseSums(grid, load.width, load.height, lags), lags);
      ShowStoreToObservers(image, load.info);
    }
    return result_;
  }

  void ShowStoreToObservers(const TGrayImage& image, const TImageInfo& info) {
    if (observers_.empty()) return;
    std::unique_ptr<TRowReader> rows = Observed(StoreRows(image, info));
    std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width));
    for (std::int32_t r = 0; r < info.height; ++r) (void)rows->ReadRow(row.data());
  }

  std::unique_ptr<TRowReader> Observed(std::unique_ptr<TRowReader> rows) {
    std::vector<TRowObserver*> observers;
    for (const std::unique_ptr<TRowObserver>& observer : observers_) observers.push_back(observer.get());
    return ObservedRows(std::move(rows), std::move(observers));
  }

  // Any other image: its rows go through the sums engine as they are decoded,
  // gathering the profile's lags in the same pass; the result file is
  // touched only once the whole image has been read. `path` reopens the
  // image when longer lags are wanted after all (empty: never).
  TRunResult MeasureStreamed(std::unique_ptr<TRowReader> source, const std::string& path) {
    const std::unique_ptr<TRowReader> rows = Observed(std::move(source));
    const TImageInfo info = rows->Info();
    if (info.pageCount > 1) reporter_.AddLogLine(RunText::kFirstPageOnly);
    const int profileLags = profile_ ? ProfileLags(options_.profileLags, info.width, info.height) : 0;
    const bool grainOnly = options_.longLagsForGrainOnly && !path.empty();
    TNoiseSums sums;
    if (const TLoadFailure failure =
            GatherNoiseSums(*rows, sums, grainOnly ? kResultLags : std::max(kResultLags, profileLags))) {
      result_.load = *failure;
      Log(ReportOf(*failure));
      result_.end = TRunEnd::Failed;
      return result_;
    }
    const TRunEnd end = ReportNoise(MeasureNoise(sums, reporter_, options_.resultFile));
    if (!profile_ || end == TRunEnd::Failed) return result_;
    FinishProfile(sums, std::min(profileLags, sums.Lags()));
    if (grainOnly && profileLags > kResultLags && !GrainsReached()) GatherLongLags(path, profileLags);
    return result_;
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
    auto rows = load.rows ? std::move(load.rows) : StoreRows(*store, load.info);
    TNoiseSums sums;
    if (!GatherNoiseSums(*rows, sums, lags)) FinishProfile(sums, lags);
  }

  void DescribeImage(const TImageInfo& info, std::int32_t width, std::int32_t height) {
    profile_->width = width;
    profile_->height = height;
    profile_->bitsPerSample = info.bitsPerSample;
    profile_->pageCount = info.pageCount;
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
  // What else the reading of the rows computes (tiles, spectra, the display
  // copy), each into the profile.
  std::vector<std::unique_ptr<TRowObserver>> observers_;
  TRunResult result_;
};

// No numbers: the profile keeps only its image and the error's message.
void EndProfileWith(const std::string& message, TNoiseProfile& profile) {
  TNoiseProfile ended;
  ended.message = message;
  ended.imagePath = profile.imagePath;
  profile = std::move(ended);
}

}  // namespace

TRunResult RunAnalysis(const std::string& path, TRunReporter& reporter, const TRunOptions& options) {
  if (options.profile) *options.profile = {};
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  TRunResult result;
  try {
    result = TRun(reporter, options).LoadAndMeasure(path);
  } catch (const Exception& error) {
    // The statistics stage's error goes on to the caller's error report; the
    // button must not stay "Working", and the profile says what happened.
    if (options.profile) EndProfileWith(error.Message(), *options.profile);
    reporter.SetRunCaption(RunText::kIdleCaption);
    throw;
  } catch (...) {
    reporter.SetRunCaption(RunText::kIdleCaption);
    throw;
  }
  reporter.SetRunCaption(RunText::kIdleCaption);
  return result;
}

}  // namespace mottlex

#include "run/AnalysisRun.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "decode/ImageDecoder.h"
#include "Exceptions.h"
#include "image/RowObserver.h"
#include "RunMessages.h"
#include "run/AbsolutePath.h"
#include "run/FurtherScans.h"
#include "run/RowObservers.h"
#include "run/RunThreads.h"
#include "stats/NoiseSums.h"
#include "stats/ThreadedNoiseSums.h"

namespace mottlex {
namespace {

// One run: the reporter it talks to, what it was asked for, and, when asked
// for, the profile it fills on the way. With further scans (repeat scans),
// the image is the first of them, measured exactly as on its own, and the
// others are read beside it.
class TRun {
 public:
  TRun(TRunReporter& reporter, const TRunOptions& options, TFurtherScans* further)
      : reporter_(reporter),
        options_(options),
        profile_(options.profile),
        further_(further),
        observers_(RowObserversFor(options)) {}

  TRunResult LoadAndMeasure(const TImageSource& source) {
    if (profile_) {
      profile_->imagePath = source.Recorded();
      profile_->region = options_.region;
    }
    if (options_.region) reporter_.AddLogLine(RunText::kRegionLead + RegionText(*options_.region));
    if (further_) {
      if (const std::optional<TScansRefusal> refusal = further_->CheckCount()) return Refuse(*refusal);
    }
    TGrayImage& image = options_.store ? *options_.store : ProgramImage();
    TLoadResult load = source.Load(image);
    result_.load = load.outcome;
    if (load.outcome != TLoadOutcome::Loaded) {
      ReportLoadFailure(load);
      return further_ ? Refuse(further_->NotMeasured(0)) : result_;
    }
    if (further_) {
      if (const std::optional<TScansRefusal> refusal = further_->Open(load)) return Refuse(*refusal);
    }
    if (options_.region) return MeasureRegion(load, image, *options_.region);
    if (const TLoadFailure tiles = CheckTiles(load.info, load.width, load.height)) return Refuse(load, *tiles);
    reporter_.ShowImageSize(load.width, load.height);
    if (profile_) DescribeImage(load.info, load.width, load.height);
    if (load.rows) return MeasureStreamed(std::move(load.rows), &source);
    // Runs on a store of their own stream it unless they bring a grid; the
    // program's grid is mapped in only when an image in its store is measured.
    // Further scans are read beside the rows, so the image is streamed too:
    // the same exact sums, the same result.
    TSampleGrid* grid = options_.store ? options_.grid : &ProgramGrid();
    if (!grid || further_) return MeasureStreamed(RowsOfStore(image, load.info), &source);
    return MeasureStored(load, image, *grid);
  }

 private:
  void Log(const TOutcomeReport& report) {
    if (report.emptyLineFirst) reporter_.AddLogLine("");
    reporter_.AddLogLine(report.message);
    result_.reports.push_back(report);
    if (profile_) profile_->message = report.message;
    if (further_) further_->SetMessage(report.message);
  }

  TRunResult Refuse(const TScansRefusal& refusal) {
    for (const TOutcomeReport& line : refusal.lines) Log(line);
    result_.repeat = refusal.outcome;
    if (refusal.scanLoad) result_.load = *refusal.scanLoad;
    result_.end = TRunEnd::Failed;
    return result_;
  }

  std::unique_ptr<TRowReader> RowsOfStore(const TGrayImage& image, const TImageInfo& info) const {
    return StoreRows(image, info, further_ && further_->FirstTopLineFirst());
  }

  TRunResult ReportLoadFailure(const TLoadResult& load) {
    const TOutcomeReport report = ReportOf(load.outcome);
    if (report.showsSize && load.sizeRead) reporter_.ShowImageSize(load.width, load.height);
    Log(report);
    result_.end = TRunEnd::Failed;
    return result_;
  }

  // A refusal found after the header: the image's size is shown.
  TRunResult Refuse(TLoadResult& load, TLoadOutcome outcome) {
    load.outcome = outcome;
    result_.load = outcome;
    return ReportLoadFailure(load);
  }

  // Whether the tiles asked for fit the measured width x height.
  TLoadFailure CheckTiles(const TImageInfo& info, std::int32_t width, std::int32_t height) const {
    if (!options_.tiles || !profile_) return {};
    TImageInfo measured = info;
    measured.width = width;
    measured.height = height;
    const auto grid = TileGridOf(*options_.tiles, measured);
    if (const TLoadOutcome* refusal = std::get_if<TLoadOutcome>(&grid)) return *refusal;
    return {};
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
    if (const TLoadFailure fits = CheckRegion(region, load.width, load.height)) return Refuse(load, *fits);
    if (const TLoadFailure tiles = CheckTiles(load.info, region.width, region.height)) return Refuse(load, *tiles);
    reporter_.ShowImageSize(region.width, region.height);
    if (profile_) DescribeImage(load.info, region.width, region.height);
    return MeasureStreamed(RegionRows(load.rows ? std::move(load.rows) : RowsOfStore(image, load.info), region),
                           nullptr);
  }

  // An image the program's store holds: the grid is refilled and measured.
  // The profile's longer lags, and whatever the row observers compute, take
  // further passes, so that the result file and the fields come as fast as
  // without them.
  TRunResult MeasureStored(const TLoadResult& load, TGrayImage& image, TSampleGrid& grid) {
    FillSampleGrid(image, grid);
    const TRunEnd end = ReportNoise(MeasureNoise(grid, load.width, load.height, reporter_, options_.resultText));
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
  // touched only once the whole image has been read. `source` reopens the
  // image when longer lags are wanted after all (null: never).
  TRunResult MeasureStreamed(std::unique_ptr<TRowReader> read, const TImageSource* source) {
    std::unique_ptr<TRowReader> rows = Observed(std::move(read));
    const TImageInfo info = rows->Info();
    LogImageNotes(info);
    const int profileLags =
        profile_ || further_ ? ProfileLags(options_.profileLags, info.width, info.height) : 0;
    const bool grainOnly = options_.longLagsForGrainOnly && source && !further_;
    const int lags = std::max(kResultLags, grainOnly ? std::min(options_.firstReadingLags, profileLags) : profileLags);
    if (further_) rows = further_->Beside(std::move(rows), lags, RunThreads(options_.threads));
    TNoiseSums sums;
    if (const TLoadFailure failure = GatherNoiseSumsOnThreads(*rows, sums, lags, SumsThreads())) {
      result_.load = *failure;
      Log(ReportOf(*failure));
      if (further_) return Refuse(further_->NotMeasured(further_->FailedScan()));
      result_.end = TRunEnd::Failed;
      return result_;
    }
    const TRunEnd end = ReportNoise(MeasureNoise(sums, reporter_, options_.resultFile, options_.resultText));
    if (further_ && end != TRunEnd::Failed) further_->Finish(sums, std::min(profileLags, sums.Lags()));
    if (!profile_ || end == TRunEnd::Failed) return result_;
    FinishProfile(sums, std::min(profileLags, sums.Lags()));
    if (grainOnly && profileLags > lags && !GrainsReached()) GatherLongLags(*source, profileLags);
    return result_;
  }

  // What the log says of the image before the statistics, when it is not
  // simply its displayed gray levels.
  void LogImageNotes(const TImageInfo& info) {
    if (info.pageCount > 1) reporter_.AddLogLine(RunText::kFirstPageOnly);
    if (info.paletteIndices) reporter_.AddLogLine(RunText::kPaletteIndices);
    if (info.signedSamples) reporter_.AddLogLine(RunText::kSignedSamples);
  }

  // The threads the first image's sums take. With further scans the reading
  // thread already hands their rows to a second thread.
  int SumsThreads() const { return further_ ? 1 : RunThreads(options_.threads); }

  bool GrainsReached() const {
    return profile_->noNoise || (profile_->grainVertical->reached && profile_->grainHorizontal->reached);
  }

  // The second reading for the grain length; the image has already been read
  // whole once, so a failure now (the file changed) leaves the first
  // reading's profile.
  void GatherLongLags(const TImageSource& source, int lags) {
    auto store = std::make_unique<TGrayImage>();
    TLoadResult load = source.Load(*store);
    if (load.outcome != TLoadOutcome::Loaded) return;
    auto rows = load.rows ? std::move(load.rows) : StoreRows(*store, load.info);
    TNoiseSums sums;
    if (!GatherNoiseSumsOnThreads(*rows, sums, lags, SumsThreads())) FinishProfile(sums, lags);
  }

  void DescribeImage(const TImageInfo& info, std::int32_t width, std::int32_t height) {
    profile_->width = width;
    profile_->height = height;
    profile_->bitsPerSample = info.bitsPerSample;
    profile_->pageCount = info.pageCount;
    profile_->maxValue = info.maxValue;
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
  TFurtherScans* further_;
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

// A run, with or without further scans.
TRunResult RunWith(const TImageSource& source, TRunReporter& reporter, const TRunOptions& options,
                   TFurtherScans* further) {
  if (options.profile) *options.profile = {};
  reporter.AddLogLine(RunText::kStartLine);
  reporter.SetRunCaption(RunText::kBusyCaption);
  TRunResult result;
  try {
    result = TRun(reporter, options, further).LoadAndMeasure(source);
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

}  // namespace

TRunResult RunAnalysis(const std::string& path, TRunReporter& reporter, const TRunOptions& options) {
  return RunWith(TImageSource::File(path), reporter, options, nullptr);
}

TRunResult RunAnalysis(const TImageSource& source, TRunReporter& reporter, const TRunOptions& options) {
  return RunWith(source, reporter, options, nullptr);
}

TRunResult RunAnalysisWithFurtherScans(const TImageSource& source, TRunReporter& reporter, const TRunOptions& options,
                                       TFurtherScans& further) {
  return RunWith(source, reporter, options, &further);
}

}  // namespace mottlex

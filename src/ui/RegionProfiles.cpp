#include "RegionProfiles.h"

#include <memory>

#include "Exceptions.h"
#include "image/ImageStore.h"
#include "KeptImage.h"
#include "run/AnalysisRun.h"

namespace mottlex {
namespace {

// The profile is all a region's measurement shows.
class TUnheardReporter final : public TRunReporter {
 public:
  void AddLogLine(const std::string&) override {}
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(TResultSlot, const std::string&) override {}
};

}  // namespace

TRegionProfiles::TRegionProfiles(TShown shown) : shown_(std::move(shown)) {}

void TRegionProfiles::Request(const std::string& path, const std::optional<TImageRegion>& region,
                              const TMeasureExtras& extras) {
  TRunOptions options;
  options.region = region;
  options.tiles = extras.tiles;
  options.spectrum = extras.spectrum;
  options.resultFile.clear();
  options.profile = &measured_;
  TKeptChoice choice = KeptImage().SourceFor(path);
  readingAgain_ = std::move(choice.readingAgain);
  work_.Request(
      [this, source = std::move(choice.source), options]() mutable {
        measuredRegion_ = options.region;
        // A store of its own: the program's belongs to Execute, which may run
        // at the same time.
        auto store = std::make_unique<TGrayImage>();
        options.store = store.get();
        TUnheardReporter unheard;
        RunAnalysis(source, unheard, options);
      },
      [this](std::exception_ptr error) { Finish(error); });
}

void TRegionProfiles::Cancel() { work_.Cancel(); }

void TRegionProfiles::Finish(std::exception_ptr error) {
  if (error) {
    // The run's own error (a region too small to measure is refused before
    // it is asked for): the profile already says what happened.
    try {
      std::rethrow_exception(error);
    } catch (const Exception&) {
    }
  }
  shown_(measured_, measuredRegion_);
}

}  // namespace mottlex

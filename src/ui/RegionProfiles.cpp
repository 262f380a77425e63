#include "RegionProfiles.h"

#include <memory>

#include "Exceptions.h"
#include "image/ImageStore.h"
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
  path_ = path;
  region_ = region;
  extras_ = extras;
  ++requested_;
  pending_ = true;
  if (!work_.Busy()) StartNewest();
}

void TRegionProfiles::Cancel() {
  ++requested_;
  pending_ = false;
}

void TRegionProfiles::StartNewest() {
  started_ = requested_;
  measuredRegion_ = region_;
  TRunOptions options;
  options.region = region_;
  options.tiles = extras_.tiles;
  options.spectrum = extras_.spectrum;
  options.resultFile.clear();
  options.profile = &measured_;
  const std::string path = path_;
  work_.Start(
      [this, path, options]() mutable {
        // A store of its own: the program's belongs to Execute, which may run
        // at the same time.
        auto store = std::make_unique<TGrayImage>();
        options.store = store.get();
        TUnheardReporter unheard;
        RunAnalysis(path, unheard, options);
      },
      [this](std::exception_ptr error) { Finish(error); });
}

void TRegionProfiles::Finish(std::exception_ptr error) {
  if (started_ != requested_) {
    if (pending_) StartNewest();
    return;
  }
  pending_ = false;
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

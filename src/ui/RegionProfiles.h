// The profiles of regions of the image on show, measured off the window's
// thread while the window goes on, with the tiles or the spectra when asked
// for. A newer request supersedes an older one: only the newest is shown.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "image/ImageRegion.h"
#include "image/TileGrid.h"
#include "NewestWork.h"
#include "stats/NoiseProfile.h"
#include "stats/NoiseSpectrum.h"

namespace mottlex {

// What a measurement adds to the profile's numbers.
struct TMeasureExtras {
  std::optional<TTileSize> tiles;
  std::optional<TSpectrumSettings> spectrum;
  bool operator==(const TMeasureExtras&) const = default;
};

class TRegionProfiles {
 public:
  // `shown` gets, on the window's thread, the profile of the newest request
  // once it is measured.
  using TShown = std::function<void(const TNoiseProfile& profile, const std::optional<TImageRegion>& region)>;
  explicit TRegionProfiles(TShown shown);

  // Measures `region` (none: the whole image) of the image at `path`, as
  // Execute would, but writing no result file and showing nothing but the
  // profile (with `extras`); from the samples kept of the file when there
  // are some (KeptImage). What was asked for before is not shown.
  void Request(const std::string& path, const std::optional<TImageRegion>& region,
               const TMeasureExtras& extras = {});
  // Nothing asked for so far is shown.
  void Cancel();
  // A request is waiting to be shown.
  bool Pending() const { return work_.Pending(); }
  // Why the newest request reads the file again although Execute read it
  // whole last (its samples are not kept); empty when it does not.
  const std::string& ReadingAgain() const { return readingAgain_; }

 private:
  void Finish(std::exception_ptr error);

  TShown shown_;
  std::string readingAgain_;
  TNoiseProfile measured_;  // written by the work's thread only while it runs
  std::optional<TImageRegion> measuredRegion_;
  // Last: destroyed first, it waits for a measurement still running, which
  // writes into the members above.
  TNewestWork work_;
};

}  // namespace mottlex

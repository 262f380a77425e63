// A profile with more than the window's numbers (the tiles, the spectra) of
// the image or region on show, measured off the window's thread only while
// it is wanted. The newest wish wins; the last profile measured is kept, so
// that wanting the same again shows it at once.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "image/ImageRegion.h"
#include "RegionProfiles.h"
#include "stats/NoiseProfile.h"

namespace mottlex {

class TExtraProfile {
 public:
  // `measuringText`: what the profile says while it is measured; `changed`
  // runs on the window's thread when a measured profile arrives.
  TExtraProfile(std::string measuringText, std::function<void()> changed);

  // Wants `extras` of `region` (none: the whole image) of the image at
  // `path` (empty: there is no image): shows what is kept when it is that,
  // else measures it, superseding what was being measured.
  void Want(const std::string& path, const std::optional<TImageRegion>& region, const TMeasureExtras& extras);
  // Wants nothing: what is being measured is not shown.
  void Drop();
  // The file may have changed (it was measured again): what is kept is
  // measured anew when next wanted.
  void Forget();

  // The profile wanted, once measured (Ready); until then one without
  // numbers whose message says it is being measured (empty when nothing is).
  const TNoiseProfile& Profile() const { return Ready() ? profile_ : waiting_; }
  bool Ready() const { return wanted_ && subject_ == wanted_; }
  bool Pending() const { return runs_.Pending(); }

 private:
  struct TSubject {
    std::string path;
    std::optional<TImageRegion> region;
    TMeasureExtras extras;
    bool operator==(const TSubject&) const = default;
  };
  void Arrived(const TNoiseProfile& profile);
  void SayWhetherMeasuring();

  std::string measuringText_;
  std::function<void()> changed_;
  std::optional<TSubject> wanted_;
  std::optional<TSubject> asked_;    // being measured
  std::optional<TSubject> subject_;  // of the profile kept
  TNoiseProfile profile_;            // kept
  TNoiseProfile waiting_;
  TRegionProfiles runs_;
};

}  // namespace mottlex

/*
 * Keeps apart what is wanted, what is being measured and what the kept profile is of, so that a
 * profile counts as ready only while its subject equals the wanted one.
 */
#include "ExtraProfile.h"

namespace mottlex {

TExtraProfile::TExtraProfile(std::string measuringText, std::function<void()> changed)
    : measuringText_(std::move(measuringText)),
      changed_(std::move(changed)),
      runs_([this](const TNoiseProfile& profile, const std::optional<TImageRegion>&) { Arrived(profile); }) {}

void TExtraProfile::Want(const std::string& path, const std::optional<TImageRegion>& region,
                         const TMeasureExtras& extras) {
  wanted_ = TSubject{path, region, extras};
  if (path.empty() || subject_ == wanted_) {
    runs_.Cancel();
    asked_.reset();
  } else if (!(runs_.Pending() && asked_ == wanted_)) {
    // Not reached when this same subject is already being measured, so repeating a wish does not
    // restart the run.
    asked_ = wanted_;
    runs_.Request(path, region, extras);
  }
  SayWhetherMeasuring();
}

void TExtraProfile::Drop() {
  wanted_.reset();
  asked_.reset();
  runs_.Cancel();
  SayWhetherMeasuring();
}

// Without a subject the kept numbers match no wish, so Ready() is false until a new profile
// arrives.
void TExtraProfile::Forget() { subject_.reset(); }

// Only the newest request's profile arrives: it is what was asked last.
void TExtraProfile::Arrived(const TNoiseProfile& profile) {
  subject_ = asked_;
  asked_.reset();
  profile_ = profile;
  SayWhetherMeasuring();
  // Last, because the callback may read Ready() and Profile().
  changed_();
}

void TExtraProfile::SayWhetherMeasuring() {
  waiting_ = TNoiseProfile();
  if (runs_.Pending()) waiting_.message = measuringText_;
}

}  // namespace mottlex

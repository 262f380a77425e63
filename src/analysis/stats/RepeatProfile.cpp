/*
 * Turns a split of noise variances into the figures, grain lengths and notes of a repeat-scan
 * profile. Variances and ratios stay exact rational squares, and a root is taken only when a
 * double is asked for. FillRepeatProfile sets the overall figures, then the lag records; grain
 * lengths and the below-zero count are read from those records, so they must come later.
 */
#include "stats/RepeatProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "RunMessages.h"

namespace mottlex {
namespace {

// Keeps a negative variance as it is, so that BelowZero() can still report it; Value() does the
// clamping to 0.
TSplitFigure Deviation(const TExactRational& variance) { return {variance, true}; }

// SDj / SD from their squares: NA when the SD is 0 (or its variance below
// zero, shown as 0); a lag variance below zero counts as 0.
TSplitFigure Ratio(const TExactRational& lagVariance, const TExactRational& variance) {
  if (sgn(variance) <= 0) return {0, false};
  // Dividing variances gives the squared ratio: a lag variance of 3 over 12 is stored as 1/4,
  // which Value() turns into 0.5.
  TExactRational square = std::max(lagVariance, TExactRational(0)) / variance;
  square.canonicalize();
  return {square, true};
}

TSplitLagDirection LagOf(const TWindowSplit& window, const TNoiseSplit& split) {
  return {Deviation(window.temporal), Ratio(window.temporal, split.overall.temporal), Deviation(window.fixed),
          Ratio(window.fixed, split.overall.fixed)};
}

// The two member pointers pick the ratio and the direction. Ratios of one kind share their
// divisor, the overall variance, so they are NA at every lag or at none.
std::optional<TGrainLength> GrainOf(const std::vector<TRepeatLag>& lags, const TSplitFigure TSplitLagDirection::*ratio,
                                    const TSplitLagDirection TRepeatLag::*direction) {
  std::vector<double> ratios;
  for (const TRepeatLag& lag : lags) {
    const TSplitFigure& figure = lag.*direction.*ratio;
    if (!figure.available) return std::nullopt;
    ratios.push_back(figure.Value());
  }
  if (ratios.empty()) return std::nullopt;
  return GrainLengthOf(ratios);
}

// A lag below zero in both directions counts twice.
int LagsBelowZero(const std::vector<TRepeatLag>& lags) {
  int count = 0;
  for (const TRepeatLag& lag : lags) count += lag.vertical.fixed.BelowZero() + lag.horizontal.fixed.BelowZero();
  return count;
}

}  // namespace

double TSplitFigure::Value() const {
  if (!available) return std::numeric_limits<double>::quiet_NaN();
  if (sgn(square) <= 0) return 0;
  return NearestRootDouble(square);
}

void FillRepeatProfile(const TNoiseSplit& split, int lags, TRepeatProfile& profile) {
  profile.temporal = Deviation(split.overall.temporal);
  profile.fixed = Deviation(split.overall.fixed);
  // The total of the parts as shown: a fixed-pattern variance below zero
  // counts as the 0 it is shown as, so that the total never reads below the
  // temporal SD (it is then the temporal SD).
  profile.total = Deviation(split.overall.temporal + std::max(split.overall.fixed, TExactRational(0)));
  profile.lags.clear();
  // Lags beyond those the split holds are left out: 10 asked of a split with 4 gives 4.
  for (int lag = 1; lag <= std::min(lags, split.Lags()); ++lag) {
    profile.lags.push_back({lag, LagOf(split.vertical[lag], split), LagOf(split.horizontal[lag], split)});
  }
  profile.temporalGrainVertical = GrainOf(profile.lags, &TSplitLagDirection::temporalRatio, &TRepeatLag::vertical);
  profile.temporalGrainHorizontal =
      GrainOf(profile.lags, &TSplitLagDirection::temporalRatio, &TRepeatLag::horizontal);
  profile.fixedGrainVertical = GrainOf(profile.lags, &TSplitLagDirection::fixedRatio, &TRepeatLag::vertical);
  profile.fixedGrainHorizontal = GrainOf(profile.lags, &TSplitLagDirection::fixedRatio, &TRepeatLag::horizontal);

  profile.notes.clear();
  profile.englishNotes.clear();
  // Appends to both lists together, so that equal indices hold the same note.
  const auto note = [&profile](TRepeatNote which, const std::vector<std::string>& fields = {}) {
    profile.notes.push_back(RepeatNote(which, fields));
    profile.englishNotes.push_back(RepeatNoteInEnglish(which, fields));
  };
  if (sgn(split.overall.temporal) == 0) note(TRepeatNote::NoTemporalNoise);
  if (sgn(split.overall.fixed) == 0) note(TRepeatNote::NoFixedPattern);
  if (profile.fixed.BelowZero()) note(TRepeatNote::FixedPatternBelowZero);
  if (const int below = LagsBelowZero(profile.lags); below > 0) {
    note(TRepeatNote::FixedLagsBelowZero, {std::to_string(below)});
  }
}

}  // namespace mottlex

// The repeat-scan profile of a run: temporal and fixed-pattern noise, lag by
// lag, their grain lengths, and what else tells the scans apart (their
// means, the largest pixel difference), for the command line, the window and
// the plots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats/ExactDecimal.h"
#include "stats/NoiseProfile.h"
#include "stats/NoiseSplit.h"

namespace mottlex {

// One figure, kept as its exact square: an SD (the square is a variance) or
// a ratio of two SDs. A fixed-pattern variance may lie below zero (it is
// shown as 0); a ratio to an SD of 0 has no value (NA).
struct TSplitFigure {
  TExactRational square;
  bool available = true;

  bool BelowZero() const { return available && sgn(square) < 0; }
  // The figure for plots and grain lengths: 0 below zero, NaN when NA.
  double Value() const;
};

struct TSplitLagDirection {
  TSplitFigure temporal;       // SDt,j
  TSplitFigure temporalRatio;  // Rt,j = SDt,j / sigma t
  TSplitFigure fixed;          // SDf,j
  TSplitFigure fixedRatio;     // Rf,j = SDf,j / sigma f
};

struct TRepeatLag {
  int lag = 0;
  TSplitLagDirection vertical;
  TSplitLagDirection horizontal;
};

struct TRepeatProfile {
  // Whether the split below belongs to the last run: every scan was read and
  // the first measured. Otherwise `message` says why there is none.
  bool measured = false;
  std::string message;
  std::vector<std::string> scanPaths;  // absolute, in the order given
  std::int32_t width = 0;              // the size measured (the region's)
  std::int32_t height = 0;
  double pixelsPerMetreX = 0;  // the first scan's; 0: none stated
  double pixelsPerMetreY = 0;
  // Each scan's mean, and the largest difference between two of them (a
  // lamp that drifted: the definitions remove the means, so it is reported
  // here and counted nowhere).
  std::vector<TExactRational> means;
  TExactRational meanSpread;
  // The largest absolute difference of one pixel between two scans.
  std::uint32_t largestPixelDifference = 0;
  TSplitFigure temporal;  // sigma t
  TSplitFigure fixed;     // sigma f
  // sqrt(sigma t^2 + sigma f^2) of the parts as shown: a scan's SD on
  // average, and sigma t when sigma f^2 came out below zero (shown as 0).
  TSplitFigure total;
  std::vector<TRepeatLag> lags;  // lag 1..L
  // Where Rt,j and Rf,j first reach GrainRatio(); none where the ratios are NA.
  std::optional<TGrainLength> temporalGrainVertical;
  std::optional<TGrainLength> temporalGrainHorizontal;
  std::optional<TGrainLength> fixedGrainVertical;
  std::optional<TGrainLength> fixedGrainHorizontal;
  // What the reader must know to trust the figures (texts of the message
  // table): a fixed-pattern variance below zero, scans without temporal noise.
  std::vector<std::string> notes;
  std::vector<std::string> englishNotes;  // the same in English

  int Scans() const { return static_cast<int>(scanPaths.size()); }
};

// Fills the split figures, the lags 1..lags, the grain lengths and the notes
// of `profile` from `split`.
void FillRepeatProfile(const TNoiseSplit& split, int lags, TRepeatProfile& profile);

}  // namespace mottlex

// The noise profile of a run: the deviation and ratio of every lag up to L in
// both directions, and the grain length, for the profile window, plots and
// tables.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/DisplayCopy.h"
#include "image/ImageRegion.h"
#include "stats/NoiseSpectrum.h"
#include "stats/NoiseSums.h"
#include "stats/TileMap.h"

namespace mottlex {

inline constexpr int kDefaultProfileLags = 64;
inline constexpr int kMaxProfileLags = 1000;

// The ratio at which a direction's grain length is read: the lag variance
// reaching 95 % of the overall variance, the effective range of a variogram.
double GrainRatio();

// The lags a profile runs to: `requested`, but no further than the image's
// shorter side less one (at least 1).
int ProfileLags(int requested, std::int32_t width, std::int32_t height);

struct TLagStatistic {
  std::int64_t count = 0;
  double deviation = 0;
  double ratio = 0;
};

struct TProfileLag {
  int lag = 0;
  TLagStatistic vertical;
  TLagStatistic horizontal;
};

// Where a direction's ratio first reaches GrainRatio(), in pixels, linearly
// interpolated between the two lags around it (lag 0 counting as ratio 0).
// Unreached when the curve stays below it up to the last lag.
struct TGrainLength {
  bool reached = false;
  double pixels = 0;
};

// Reads the grain length off ratios[0] = R1, ratios[1] = R2, ...
TGrainLength GrainLengthOf(const std::vector<double>& ratios);

// A reached grain length in micrometres at `pixelsPerMetre` along its
// direction; nothing when unreached or without a resolution.
std::optional<double> GrainMicrometres(const TGrainLength& grain, double pixelsPerMetre);

struct TNoiseProfile {
  // Whether the numbers below belong to the last run: its image was measured
  // (noise or none). Otherwise `message` says why there are none.
  bool measured = false;
  bool noNoise = false;
  std::string message;         // the run's last log line: its outcome
  std::string imagePath;       // absolute
  std::optional<TImageRegion> region;  // the rectangle measured; none: the whole image
  std::string resultFilePath;  // absolute; empty when none was written
  std::int32_t width = 0;
  std::int32_t height = 0;
  int bitsPerSample = 0;
  int pageCount = 1;  // images in the file (TIFF pages); the first is measured
  std::uint32_t maxValue = 0;  // samples run from 0 to this
  double pixelsPerMetreX = 0;  // 0: the file states no resolution
  double pixelsPerMetreY = 0;
  double overallMean = 0;
  double overallDeviation = 0;
  std::int64_t overallCount = 0;
  std::vector<TProfileLag> lags;  // lag 1..L; empty without noise
  // The sums the numbers come from (lags 1..L at least), for figures made
  // from their exact values (ExactFiguresOf). Shared, as the picture is.
  std::shared_ptr<const TNoiseSums> sums;
  std::optional<TGrainLength> grainVertical;
  std::optional<TGrainLength> grainHorizontal;
  // The window's picture of the measured image, when the run was asked for
  // it (TRunOptions::displayCopy) and read every row. Shared: copies of the
  // profile do not copy the samples.
  std::shared_ptr<const TDisplayCopy> display;
  // The tiles, when the run was asked for them and read every row. Shared,
  // as the picture is.
  std::shared_ptr<const TTileMap> tiles;
  // Both directions' noise power spectra, when the run was asked for them
  // and read every row.
  std::optional<TNoiseSpectrum> spectrum;
};

// Fills the numbers of `profile` from `sums`, lags 1..lags (each window with
// at least two values), through the result file's formulas.
void FillProfile(const TNoiseSums& sums, int lags, TNoiseProfile& profile);

}  // namespace mottlex

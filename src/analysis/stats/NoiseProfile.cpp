/*
 * Derives a noise profile from window sums. FillProfile sets the overall figures first, since each
 * lag's ratio is taken against the overall deviation, then collects the ratios of each direction
 * and passes them to GrainLengthOf. An image without noise keeps its overall figures but gets no
 * lags or grain lengths.
 */
#include "stats/NoiseProfile.h"

#include <algorithm>
#include <cmath>

#include "stats/StatisticFormulas.h"

namespace mottlex {

double GrainRatio() { return std::sqrt(0.95); }

int ProfileLags(int requested, std::int32_t width, std::int32_t height) {
  const std::int64_t shorterSide = std::min(width, height);
  // A 100 x 80 image asked for 200 lags gets 79; a side of one pixel would give 0, which is raised
  // to 1.
  return static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(requested, shorterSide - 1), 1,
                                                   kMaxProfileLags));
}

TGrainLength GrainLengthOf(const std::vector<double>& ratios) {
  const double target = GrainRatio();
  double previous = 0;  // the ratio at lag 0
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    if (ratios[i] >= target) {
      // The previous ratio is below the target and this one is not, so the divisor is positive.
      // Index i holds lag i + 1, hence the sum below: ratios 0.90 and 0.98 reach 0.9747 at about 1
      // + 0.93 = 1.93 pixels.
      const double fraction = (target - previous) / (ratios[i] - previous);
      return {true, static_cast<double>(i) + fraction};
    }
    previous = ratios[i];
  }
  return {};
}

std::optional<double> GrainMicrometres(const TGrainLength& grain, double pixelsPerMetre) {
  // The negated comparison also turns away a NaN resolution.
  if (!grain.reached || !(pixelsPerMetre > 0)) return std::nullopt;
  return grain.pixels * 1e6 / pixelsPerMetre;
}

namespace {

TLagStatistic StatisticOf(const TWindowSums& window, double overall, TFormulaRoute route) {
  const double deviation = LagDeviation(window, route);
  return {window.count, deviation, LagRatio(deviation, overall)};
}

}  // namespace

void FillProfile(const TNoiseSums& sums, int lags, TNoiseProfile& profile) {
  profile.overallMean = sums.overall.count > 0
                            ? static_cast<double>(static_cast<long double>(sums.overall.sum) / sums.overall.count)
                            : 0;
  profile.overallDeviation = OverallDeviation(sums.overall, sums.route);
  profile.overallCount = sums.overall.count;
  profile.sums = std::make_shared<const TNoiseSums>(sums);
  // Cleared before the early return, so a reused profile keeps no lags from an earlier fill.
  profile.lags.clear();
  profile.grainVertical.reset();
  profile.grainHorizontal.reset();
  // Written as a negation so that a NaN deviation counts as no noise.
  profile.noNoise = !(std::fabs(profile.overallDeviation) > kNoNoiseThreshold);
  if (profile.noNoise) return;

  std::vector<double> vertical, horizontal;
  for (int lag = 1; lag <= std::min(lags, sums.Lags()); ++lag) {
    const TProfileLag entry{lag, StatisticOf(sums.vertical[lag], profile.overallDeviation, sums.route),
                            StatisticOf(sums.horizontal[lag], profile.overallDeviation, sums.route)};
    profile.lags.push_back(entry);
    vertical.push_back(entry.vertical.ratio);
    horizontal.push_back(entry.horizontal.ratio);
  }
  profile.grainVertical = GrainLengthOf(vertical);
  profile.grainHorizontal = GrainLengthOf(horizontal);
}

}  // namespace mottlex

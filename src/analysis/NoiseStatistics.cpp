/*
 * Turns noise sums into the result file and the ratios shown to the user. Both MeasureNoise forms
 * open the file and then share WriteStatistics, which writes the overall line first, because its
 * deviation decides whether there is noise to analyse and enters every lag ratio. The vertical
 * section then precedes the horizontal one. Ratios are reported while the file is being written,
 * so some may already have been shown when a later write fails.
 */
#include "NoiseStatistics.h"

#include <cmath>

#include "NoiseSums.h"
#include "ResultFile.h"
#include "StatisticFormulas.h"

namespace mottlex {
namespace {

struct TDirection {
  const char* title;
  const std::vector<TWindowSums>& windows;
  TResultSlot lag1Slot;
  TResultSlot lag2Slot;
};

// Writes the section line and the ten lag lines of one direction, showing the
// lag-1 and lag-2 ratios right after their lines. False on a failed write.
bool WriteDirection(TResultFile& file, const TDirection& direction, double overall, TFormulaRoute route,
                    TRunReporter& reporter) {
  if (!file.WriteSectionLine(direction.title)) return false;
  for (int lag = 1; lag <= kResultLags; ++lag) {
    // Indexed by the lag itself; entry 0 is not read.
    const TWindowSums& window = direction.windows[lag];
    const double deviation = LagDeviation(window, route);
    const double ratio = LagRatio(deviation, overall);
    if (!file.WriteLagLine(lag, deviation, ratio, window.count)) return false;
    if (lag == 1) reporter.ShowResult(direction.lag1Slot, RatioDisplayText(ratio));
    if (lag == 2) reporter.ShowResult(direction.lag2Slot, RatioDisplayText(ratio));
  }
  return true;
}

// Writes the 23 lines (one when there is no noise) into the opened file and
// closes it.
TNoiseOutcome WriteStatistics(TResultFile& file, const TNoiseSums& sums, TRunReporter& reporter) {
  const double overall = OverallDeviation(sums.overall, sums.route);
  if (!file.WriteOverallLine(overall, sums.overall.count)) return TNoiseOutcome::ResultFileNotWritten;
  // Written as a negated comparison so that a NaN deviation, which compares false with everything,
  // also ends here instead of reaching the ratios.
  if (!(std::fabs(overall) > kNoNoiseThreshold)) {
    return file.Close() ? TNoiseOutcome::NoNoise : TNoiseOutcome::ResultFileNotWritten;
  }

  const TDirection vertical{"Tate", sums.vertical, TResultSlot::VerticalLag1, TResultSlot::VerticalLag2};
  const TDirection horizontal{"Yoko", sums.horizontal, TResultSlot::HorizontalLag1, TResultSlot::HorizontalLag2};
  // The first failed write stops the rest. With the overall line, two titles and twice ten lags
  // make the 23 lines.
  if (!WriteDirection(file, vertical, overall, sums.route, reporter) ||
      !WriteDirection(file, horizontal, overall, sums.route, reporter)) {
    return TNoiseOutcome::ResultFileNotWritten;
  }
  // A failed close counts as a failed write, even when every line was accepted.
  return file.Close() ? TNoiseOutcome::Measured : TNoiseOutcome::ResultFileNotWritten;
}

}  // namespace

TNoiseOutcome MeasureNoise(const TSampleGrid& grid, std::int32_t width, std::int32_t height,
                           TRunReporter& reporter) {
  TResultFile file;
  if (!file.Open()) return TNoiseOutcome::ResultFileNotOpened;
  // The file is opened before the sums are gathered, so a result file that cannot be opened costs
  // no pass over the grid.
  return WriteStatistics(file, GatherNoiseSums(grid, width, height), reporter);
}

TNoiseOutcome MeasureNoise(const TNoiseSums& sums, TRunReporter& reporter, const std::string& resultPath) {
  TResultFile file(resultPath);
  if (!file.Open()) return TNoiseOutcome::ResultFileNotOpened;
  return WriteStatistics(file, sums, reporter);
}

}  // namespace mottlex

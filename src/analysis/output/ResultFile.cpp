#include "output/ResultFile.h"

#include <cmath>

#include "Exceptions.h"
#include "output/FixedDecimal.h"
#include "stats/StatisticFormulas.h"

namespace mottlex {

// ---- The writer --------------------------------------------------------------

bool TResultFileWriter::Open() { return path_.empty() || file_.Open(); }

bool TResultFileWriter::WriteOverallLine(double deviation, std::int64_t count) {
  return WriteLine("0," + FixedDecimal(deviation, 5) + ",1.000," + std::to_string(count));
}

bool TResultFileWriter::WriteSectionLine(const std::string& title) { return WriteLine(title); }

bool TResultFileWriter::WriteLagLine(int lag, double deviation, double ratio, std::int64_t count) {
  return WriteLine(std::to_string(lag) + "," + FixedDecimal(deviation, 5) + "," + FixedDecimal(ratio, 5) + "," +
                   std::to_string(count));
}

bool TResultFileWriter::Close() { return path_.empty() || file_.Commit(); }

// One unbuffered write per line, so that a failing disk is noticed at the
// line it refuses.
bool TResultFileWriter::WriteLine(const std::string& text) {
  const std::string line = text + "\r\n";
  if (text_) *text_ += line;
  return path_.empty() || file_.Write(line);
}

// ---- The statistics stage ----------------------------------------------------

namespace {

struct TDirection {
  const char* title;
  const std::vector<TWindowSums>& windows;
  TResultSlot lag1Slot;
  TResultSlot lag2Slot;
};

// Writes the section line and the ten lag lines of one direction, showing the
// lag-1 and lag-2 ratios right after their lines. False on a failed write.
bool WriteDirection(TResultFileWriter& file, const TDirection& direction, double overall, TFormulaRoute route,
                    TRunReporter& reporter) {
  if (!file.WriteSectionLine(direction.title)) return false;
  for (int lag = 1; lag <= kResultLags; ++lag) {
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
TNoiseOutcome WriteLines(TResultFileWriter& file, const TNoiseSums& sums, TRunReporter& reporter) {
  const double overall = OverallDeviation(sums.overall, sums.route);
  if (!file.WriteOverallLine(overall, sums.overall.count)) return TNoiseOutcome::ResultFileNotWritten;
  if (!(std::fabs(overall) > kNoNoiseThreshold)) {
    return file.Close() ? TNoiseOutcome::NoNoise : TNoiseOutcome::ResultFileNotWritten;
  }

  const TDirection vertical{"Tate", sums.vertical, TResultSlot::VerticalLag1, TResultSlot::VerticalLag2};
  const TDirection horizontal{"Yoko", sums.horizontal, TResultSlot::HorizontalLag1, TResultSlot::HorizontalLag2};
  if (!WriteDirection(file, vertical, overall, sums.route, reporter) ||
      !WriteDirection(file, horizontal, overall, sums.route, reporter)) {
    return TNoiseOutcome::ResultFileNotWritten;
  }
  return file.Close() ? TNoiseOutcome::Measured : TNoiseOutcome::ResultFileNotWritten;
}

// An image too small to measure ends at its first window of fewer than two
// values: the lines before it are kept, the file closed on that way out too.
TNoiseOutcome WriteStatistics(TResultFileWriter& file, const TNoiseSums& sums, TRunReporter& reporter) {
  try {
    return WriteLines(file, sums, reporter);
  } catch (const EInvalidOp&) {
    file.Close();
    throw;
  }
}

}  // namespace

TNoiseOutcome MeasureNoise(const TSampleGrid& grid, std::int32_t width, std::int32_t height,
                           TRunReporter& reporter, std::string* text) {
  TResultFileWriter file;
  file.KeepText(text);
  if (!file.Open()) return TNoiseOutcome::ResultFileNotOpened;
  return WriteStatistics(file, GatherNoiseSums(grid, width, height), reporter);
}

TNoiseOutcome MeasureNoise(const TNoiseSums& sums, TRunReporter& reporter, const std::string& resultPath,
                           std::string* text) {
  TResultFileWriter file(resultPath);
  file.KeepText(text);
  if (!file.Open()) return TNoiseOutcome::ResultFileNotOpened;
  return WriteStatistics(file, sums, reporter);
}

}  // namespace mottlex

/*
 * Formats the results of repeated scans, split into a temporal and a fixed part, as a summary of
 * label and value pairs and as a table with one row per lag. Figures pass through SplitFigureText,
 * so a missing one reads the same in both. Grain lengths and the joining of cells are left to the
 * profile table's functions, which keeps the two outputs alike.
 */
#include "output/RepeatTable.h"

#include "output/ProfileTable.h"
#include "RunMessages.h"

namespace mottlex {
namespace {

// These four cells must stay in the order of the header's names: sd_t, ratio_t, sd_f, ratio_f.
std::vector<std::string> DirectionCells(const TSplitLagDirection& direction) {
  return {SplitFigureText(direction.temporal), SplitFigureText(direction.temporalRatio),
          SplitFigureText(direction.fixed), SplitFigureText(direction.fixedRatio)};
}

std::string GrainText(const TRepeatProfile& profile, const std::optional<TGrainLength>& grain, bool vertical) {
  return GrainLengthText(grain, profile.lags.size(), vertical ? profile.pixelsPerMetreY : profile.pixelsPerMetreX);
}

}  // namespace

std::string SplitFigureText(const TSplitFigure& figure, int decimals) {
  if (!figure.available) return RunText::kNotAvailable;
  // The figure is held as its square, and a square below zero has no real root, so it is shown as
  // the root of 0.
  return RootDecimal(figure.BelowZero() ? TExactRational(0) : figure.square, decimals);
}

std::vector<std::pair<std::string, std::string>> RepeatSummary(const TRepeatProfile& profile) {
  // An unmeasured profile gives an empty list, not lines of zeros.
  if (!profile.measured) return {};
  std::vector<std::pair<std::string, std::string>> lines{{"Scans", std::to_string(profile.Scans())}};
  // Scans are numbered from 1 in the labels, so means[0] is shown as "Mean - Scan 1".
  for (std::size_t k = 0; k < profile.means.size(); ++k) {
    lines.emplace_back("Mean - Scan " + std::to_string(k + 1), ExactDecimal(profile.means[k], 5));
  }
  lines.emplace_back("Mean difference (largest)", ExactDecimal(profile.meanSpread, 5));
  lines.emplace_back("Pixel difference (largest)", std::to_string(profile.largestPixelDifference));
  lines.emplace_back("Temporal SD", SplitFigureText(profile.temporal));
  lines.emplace_back("Fixed-pattern SD", SplitFigureText(profile.fixed));
  lines.emplace_back("Total SD", SplitFigureText(profile.total));
  lines.emplace_back("Grain length - Temporal Vert.", GrainText(profile, profile.temporalGrainVertical, true));
  lines.emplace_back("Grain length - Temporal Hori.", GrainText(profile, profile.temporalGrainHorizontal, false));
  lines.emplace_back("Grain length - Fixed Vert.", GrainText(profile, profile.fixedGrainVertical, true));
  lines.emplace_back("Grain length - Fixed Hori.", GrainText(profile, profile.fixedGrainHorizontal, false));
  return lines;
}

std::vector<std::string> RepeatTableHeader() {
  return {"lag", "sd_t_v", "ratio_t_v", "sd_f_v", "ratio_f_v", "sd_t_h", "ratio_t_h", "sd_f_h", "ratio_f_h"};
}

std::vector<std::vector<std::string>> RepeatTableCells(const TRepeatProfile& profile) {
  std::vector<std::vector<std::string>> rows;
  for (const TRepeatLag& lag : profile.lags) {
    std::vector<std::string> row{std::to_string(lag.lag)};
    // Vertical comes first, as in the header; one lag cell and two groups of four make the nine
    // columns.
    for (const TSplitLagDirection* direction : {&lag.vertical, &lag.horizontal}) {
      const std::vector<std::string> cells = DirectionCells(*direction);
      row.insert(row.end(), cells.begin(), cells.end());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string RepeatTableText(const TRepeatProfile& profile, char separator) {
  std::vector<std::vector<std::string>> rows = RepeatTableCells(profile);
  // Added after the cells are made, so a profile without lags still gives the header line.
  rows.insert(rows.begin(), RepeatTableHeader());
  return TableText(rows, separator);
}

}  // namespace mottlex

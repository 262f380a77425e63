/*
 * Formats a noise profile as text, both as a table of lags and as grain lengths. The table is
 * built as cells first and joined last, so the same cells serve any separator. The grain functions
 * that take a profile pick the direction's values and pass them to the ones that take a single
 * grain length.
 */
#include "output/ProfileTable.h"

#include "output/FixedDecimal.h"

namespace mottlex {

std::vector<std::vector<std::string>> ProfileTableCells(const TNoiseProfile& profile) {
  std::vector<std::vector<std::string>> rows;
  for (const TProfileLag& lag : profile.lags) {
    rows.push_back({std::to_string(lag.lag), FixedDecimal(lag.vertical.deviation, 5),
                    FixedDecimal(lag.vertical.ratio, 5), std::to_string(lag.vertical.count),
                    FixedDecimal(lag.horizontal.deviation, 5), FixedDecimal(lag.horizontal.ratio, 5),
                    std::to_string(lag.horizontal.count)});
  }
  return rows;
}

std::string ProfileTableText(const TNoiseProfile& profile, char separator) {
  std::vector<std::vector<std::string>> rows = ProfileTableCells(profile);
  // The header is joined like any other row, so its names must keep the order of the cells in
  // ProfileTableCells.
  rows.insert(rows.begin(), {"lag", "sd_v", "ratio_v", "n_v", "sd_h", "ratio_h", "n_h"});
  return TableText(rows, separator);
}

std::string TableText(const std::vector<std::vector<std::string>>& rows, char separator) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += separator;
      text += row[i];
    }
    text += '\n';
  }
  return text;
}

std::string GrainLengthPixels(const std::optional<TGrainLength>& grain, std::size_t lastLag) {
  if (!grain) return "";
  // The mark was not reached, so only a lower bound is known: "> 64" for a last lag of 64.
  if (!grain->reached) return "> " + std::to_string(lastLag);
  return FixedDecimal(grain->pixels, 2);
}

std::string GrainLengthPixels(const TNoiseProfile& profile, bool vertical) {
  // The number of lags serves as the last lag, which holds while lags run from 1 without gaps.
  return GrainLengthPixels(vertical ? profile.grainVertical : profile.grainHorizontal, profile.lags.size());
}

std::string GrainLengthText(const std::optional<TGrainLength>& grain, std::size_t lastLag, double pixelsPerMetre) {
  if (!grain) return "none";
  std::string text = GrainLengthPixels(grain, lastLag) + " px";
  if (const std::optional<double> micrometres = GrainMicrometres(*grain, pixelsPerMetre)) {
    text += " (" + FixedDecimal(*micrometres, 1) + " µm)";
  }
  return text;
}

std::string GrainLengthText(const TNoiseProfile& profile, bool vertical) {
  // The vertical length is converted with the Y resolution, the horizontal one with X.
  return GrainLengthText(vertical ? profile.grainVertical : profile.grainHorizontal, profile.lags.size(),
                         vertical ? profile.pixelsPerMetreY : profile.pixelsPerMetreX);
}

}  // namespace mottlex

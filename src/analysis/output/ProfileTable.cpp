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
  rows.insert(rows.begin(), {"lag", "sd_v", "ratio_v", "n_v", "sd_h", "ratio_h", "n_h"});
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

std::string GrainLengthPixels(const TNoiseProfile& profile, bool vertical) {
  const std::optional<TGrainLength>& grain = vertical ? profile.grainVertical : profile.grainHorizontal;
  if (!grain) return "";
  if (!grain->reached) return "> " + std::to_string(profile.lags.size());
  return FixedDecimal(grain->pixels, 2);
}

std::string GrainLengthText(const TNoiseProfile& profile, bool vertical) {
  const std::optional<TGrainLength>& grain = vertical ? profile.grainVertical : profile.grainHorizontal;
  if (!grain) return "none";
  std::string text = GrainLengthPixels(profile, vertical) + " px";
  const double pixelsPerMetre = vertical ? profile.pixelsPerMetreY : profile.pixelsPerMetreX;
  if (grain->reached && pixelsPerMetre > 0) {
    text += " (" + FixedDecimal(grain->pixels * 1e6 / pixelsPerMetre, 1) + " µm)";
  }
  return text;
}

}  // namespace mottlex

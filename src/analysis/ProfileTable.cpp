/*
 * Formats a noise profile as text, either a table with one row per lag or a phrase for one
 * direction's grain length, with a dot as decimal point in any locale because the decimals go
 * through std::to_chars.
 */
#include "ProfileTable.h"

#include <charconv>

#include "ResultFile.h"

namespace mottlex {
namespace {

std::string Fixed(double value, int decimals) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string ProfileTableText(const TNoiseProfile& profile, char separator) {
  const std::string s(1, separator);
  std::string text = "lag" + s + "sd_v" + s + "ratio_v" + s + "n_v" + s + "sd_h" + s + "ratio_h" + s + "n_h\n";
  for (const TProfileLag& lag : profile.lags) {
    text += std::to_string(lag.lag) + s + FixedFive(lag.vertical.deviation) + s + FixedFive(lag.vertical.ratio) + s +
            std::to_string(lag.vertical.count) + s + FixedFive(lag.horizontal.deviation) + s +
            FixedFive(lag.horizontal.ratio) + s + std::to_string(lag.horizontal.count) + "\n";
  }
  return text;
}

std::string GrainLengthText(const TNoiseProfile& profile, bool vertical) {
  const std::optional<TGrainLength>& grain = vertical ? profile.grainVertical : profile.grainHorizontal;
  if (!grain) return "none";
  // When `reached` is false only a lower bound is given: the number of lags.
  if (!grain->reached) return "> " + std::to_string(profile.lags.size()) + " px";
  std::string text = Fixed(grain->pixels, 2) + " px";
  const double pixelsPerMetre = vertical ? profile.pixelsPerMetreY : profile.pixelsPerMetreX;
  // A resolution of zero or less leaves the micrometres out. The factor 1e6 turns metres into
  // micrometres: 3.47 px at 39370 px per metre is 88.1 µm.
  if (pixelsPerMetre > 0) text += " (" + Fixed(grain->pixels * 1e6 / pixelsPerMetre, 1) + " µm)";
  return text;
}

}  // namespace mottlex

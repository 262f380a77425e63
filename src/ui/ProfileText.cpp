#include "ProfileText.h"

#include <cmath>
#include <cstdio>

#include "ResultFile.h"

namespace mottlex {
namespace {

constexpr double kMetresPerInch = 0.0254;

// Fixed notation in the C locale's "." whatever the user's locale, as the
// result file's numbers.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Whole dots per inch when the file's pixels per metre round to them (2835
// is 72 dpi), else one decimal.
std::string DotsPerInch(double pixelsPerMetre) {
  if (pixelsPerMetre <= 0) return "?";
  const double dpi = pixelsPerMetre * kMetresPerInch;
  return std::fabs(dpi - std::round(dpi)) < 0.05 ? Fixed(std::round(dpi), 0) : Fixed(dpi, 1);
}

std::string GrainOf(const char* direction, const std::optional<TGrainLength>& grain, double pixelsPerMetre,
                    std::size_t lags) {
  if (!grain) return std::string();
  std::string text = std::string(direction) + " ";
  if (!grain->reached) return text + "> " + std::to_string(lags) + " px";
  text += Fixed(grain->pixels, 2) + " px";
  if (pixelsPerMetre > 0) text += " (" + Fixed(grain->pixels * 1e6 / pixelsPerMetre, 1) + " \u00B5m)";
  return text;
}

}  // namespace

std::vector<std::string> ProfileTableTitles() {
  return {"j", "Tate SDj", "Tate Rj", "Tate n", "Yoko SDj", "Yoko Rj", "Yoko n"};
}

std::vector<std::vector<std::string>> ProfileTableRows(const TNoiseProfile& profile) {
  std::vector<std::vector<std::string>> rows;
  if (!profile.measured) return rows;
  for (const TProfileLag& lag : profile.lags) {
    std::vector<std::string> row = {std::to_string(lag.lag)};
    for (const TLagStatistic* statistic : {&lag.vertical, &lag.horizontal}) {
      row.push_back(FixedFive(statistic->deviation));
      row.push_back(FixedFive(statistic->ratio));
      row.push_back(std::to_string(statistic->count));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ProfileTableText(const TNoiseProfile& profile) {
  std::string text;
  auto addLine = [&text](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i > 0 ? "\t" : "") + cells[i];
    text += "\n";
  };
  addLine(ProfileTableTitles());
  for (const std::vector<std::string>& row : ProfileTableRows(profile)) addLine(row);
  return text;
}

std::string ImageText(const TNoiseProfile& profile) {
  if (!profile.measured) return std::string();
  std::string text = std::to_string(profile.width) + " x " + std::to_string(profile.height) + " pixels, " +
                     std::to_string(profile.bitsPerSample) + " bits, ";
  if (profile.pixelsPerMetreX <= 0 && profile.pixelsPerMetreY <= 0) return text + "resolution not stated";
  return text + DotsPerInch(profile.pixelsPerMetreX) + " x " + DotsPerInch(profile.pixelsPerMetreY) + " dpi";
}

std::string DeviationText(const TNoiseProfile& profile) {
  if (!profile.measured) return std::string();
  return FixedFive(profile.overallDeviation) + " (" + std::to_string(profile.overallCount) + " pixels)";
}

std::string GrainLengthText(const TNoiseProfile& profile) {
  if (!profile.measured) return std::string();
  if (profile.noNoise) return "none: the image has no noise";
  // A vertical lag runs along the image's height, a horizontal one along its width.
  const std::string tate = GrainOf("Tate", profile.grainVertical, profile.pixelsPerMetreY, profile.lags.size());
  const std::string yoko = GrainOf("Yoko", profile.grainHorizontal, profile.pixelsPerMetreX, profile.lags.size());
  return tate + ", " + yoko;
}

}  // namespace mottlex

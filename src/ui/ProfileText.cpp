#include "ProfileText.h"

#include <cmath>

#include "output/FixedDecimal.h"
#include "output/ProfileTable.h"

namespace mottlex {
namespace {

constexpr double kMetresPerInch = 0.0254;

// Whole dots per inch when the file's pixels per metre round to them (2835
// is 72 dpi), else one decimal; "?" for a direction the file leaves out.
std::string DotsPerInch(double pixelsPerMetre) {
  if (pixelsPerMetre <= 0) return "?";
  const double dpi = pixelsPerMetre * kMetresPerInch;
  const bool whole = std::fabs(dpi - std::round(dpi)) < 0.05;
  return whole ? FixedDecimal(std::round(dpi), 0) : FixedDecimal(dpi, 1);
}

}  // namespace

std::vector<std::string> ProfileTableTitles() {
  return {"j", "Tate SDj", "Tate Rj", "Tate n", "Yoko SDj", "Yoko Rj", "Yoko n"};
}

std::vector<std::vector<std::string>> ProfileTableRows(const TNoiseProfile& profile) {
  if (!profile.measured) return {};
  // The clipboard's own cells, so that the table and Copy cannot differ.
  return ProfileTableCells(profile);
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
  return FixedDecimal(profile.overallDeviation, 5) + " (" + std::to_string(profile.overallCount) + " pixels)";
}

std::string BothGrainLengthsText(const TNoiseProfile& profile) {
  if (!profile.measured) return std::string();
  if (profile.noNoise) return "none: the image has no noise";
  return "Tate " + GrainLengthText(profile, true) + ", Yoko " + GrainLengthText(profile, false);
}

}  // namespace mottlex

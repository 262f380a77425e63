#include "ProfileText.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "ProfileTable.h"
#include "ResultFile.h"

namespace mottlex {
namespace {

constexpr double kMetresPerInch = 0.0254;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// Whole dots per inch when the file's pixels per metre round to them (2835
// is 72 dpi), else one decimal; "?" for a direction the file leaves out.
std::string DotsPerInch(double pixelsPerMetre) {
  if (pixelsPerMetre <= 0) return "?";
  const double dpi = pixelsPerMetre * kMetresPerInch;
  const bool whole = std::fabs(dpi - std::round(dpi)) < 0.05;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", whole ? 0 : 1, whole ? std::round(dpi) : dpi);
  return text;
}

}  // namespace

std::vector<std::string> ProfileTableTitles() {
  return {"j", "Tate SDj", "Tate Rj", "Tate n", "Yoko SDj", "Yoko Rj", "Yoko n"};
}

std::vector<std::vector<std::string>> ProfileTableRows(const TNoiseProfile& profile) {
  std::vector<std::vector<std::string>> rows;
  if (!profile.measured) return rows;
  // The clipboard's own lines, so that the table and Copy cannot differ.
  const std::vector<std::string> lines = Split(ProfileTableText(profile, '\t'), '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(Split(lines[i], '\t'));
  return rows;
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

std::string BothGrainLengthsText(const TNoiseProfile& profile) {
  if (!profile.measured) return std::string();
  if (profile.noNoise) return "none: the image has no noise";
  return "Tate " + GrainLengthText(profile, true) + ", Yoko " + GrainLengthText(profile, false);
}

}  // namespace mottlex

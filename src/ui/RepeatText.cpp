/*
 * Words the split of repeat scans for the profile window. Nothing is measured or kept here: the
 * functions take a finished split, some also the first scan's profile, and join the figures that
 * helpers such as SplitFigureText, GrainLengthText and ImageText have already formatted.
 */
#include "RepeatText.h"

#include "output/ProfileTable.h"
#include "output/RepeatTable.h"
#include "ProfileText.h"

namespace mottlex {
namespace {

// In pixels only: four lengths with micrometres would not fit the line (the
// plot's legend gives them).
std::string GrainPair(const TRepeatProfile& split, const std::optional<TGrainLength>& vertical,
                      const std::optional<TGrainLength>& horizontal) {
  // The number of lags stands in for the last lag, which holds only while the lags run from 1
  // without a gap.
  const std::size_t lastLag = split.lags.size();
  return "Tate " + GrainLengthText(vertical, lastLag, 0) + ", Yoko " + GrainLengthText(horizontal, lastLag, 0);
}

}  // namespace

std::vector<std::string> RepeatTableTitles() {
  return {"j", "Tate SDt", "Tate Rt", "Tate SDf", "Tate Rf", "Yoko SDt", "Yoko Rt", "Yoko SDf", "Yoko Rf"};
}

std::string RepeatImageText(const TRepeatProfile& split, const TNoiseProfile& first) {
  return std::to_string(split.Scans()) + " scans, " + ImageText(first);
}

std::string RepeatDeviationText(const TRepeatProfile& split) {
  // The escapes are the Greek small sigma, so this line does not depend on the encoding the source
  // is read in.
  return "\u03C3t " + SplitFigureText(split.temporal) + ", \u03C3f " + SplitFigureText(split.fixed) + ", total " +
         SplitFigureText(split.total);
}

std::string RepeatGrainText(const TRepeatProfile& split) {
  return "fixed: " + GrainPair(split, split.fixedGrainVertical, split.fixedGrainHorizontal) + "; temporal: " +
         GrainPair(split, split.temporalGrainVertical, split.temporalGrainHorizontal);
}

std::string RepeatRunText(const TRepeatProfile& split, const TNoiseProfile& first) {
  std::string text = first.message;
  for (const std::string& note : split.notes) text += " " + note;
  return text;
}

}  // namespace mottlex

// The profile window's texts, made from a run's profile: the image's
// description, the grain lengths and the table of lags.
#pragma once

#include <string>
#include <vector>

#include "stats/NoiseProfile.h"

namespace mottlex {

// The table's column titles: "j", then deviation, ratio and count of Tate,
// then of Yoko.
std::vector<std::string> ProfileTableTitles();

// The rows of the profile table that Copy puts on the clipboard, split into
// cells: the numbers as the result file writes them; none for a profile
// without numbers.
std::vector<std::vector<std::string>> ProfileTableRows(const TNoiseProfile& profile);

// "320 x 240 pixels, 8 bits, 300 x 300 dpi" ("resolution not stated" when
// the file gives none); empty for a profile without numbers.
std::string ImageText(const TNoiseProfile& profile);

// "14.77316 (76800 pixels)"; empty for a profile without numbers.
std::string DeviationText(const TNoiseProfile& profile);

// Both directions' grain lengths: "Tate 5.84 px (49.4 µm), Yoko > 64 px";
// "none: the image has no noise" without noise; empty without numbers.
std::string BothGrainLengthsText(const TNoiseProfile& profile);

}  // namespace mottlex

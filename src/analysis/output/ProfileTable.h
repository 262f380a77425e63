// The profile's lags and grain lengths as text: the command line's profile
// file (commas), the profile window's table and Copy (tabs) and the table
// mode's grain columns are all made here.
#pragma once

#include <string>
#include <vector>

#include "stats/NoiseProfile.h"

namespace mottlex {

// One row per lag: lag, vertical SD, ratio and count, horizontal SD, ratio
// and count; five decimals with "." whatever the locale. None for a profile
// without numbers.
std::vector<std::vector<std::string>> ProfileTableCells(const TNoiseProfile& profile);

// A header line, then the cells above joined by `separator`; LF line ends.
std::string ProfileTableText(const TNoiseProfile& profile, char separator);

// Rows of cells joined by `separator`, each row ending in LF.
std::string TableText(const std::vector<std::vector<std::string>>& rows, char separator);

// A direction's grain length in pixels with two decimals, "> L" when the
// ratio stays below the mark up to the last lag L; empty without one.
std::string GrainLengthPixels(const TNoiseProfile& profile, bool vertical);
std::string GrainLengthPixels(const std::optional<TGrainLength>& grain, std::size_t lastLag);

// The same for people: "3.47 px (88.1 µm)" when the file states its
// resolution, "3.47 px", "> 64 px" or "none".
std::string GrainLengthText(const TNoiseProfile& profile, bool vertical);
std::string GrainLengthText(const std::optional<TGrainLength>& grain, std::size_t lastLag, double pixelsPerMetre);

}  // namespace mottlex

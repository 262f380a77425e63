// The profile window's texts while it shows the split of repeat scans: the
// table's titles, the image's description, the three deviations, the grain
// lengths of both parts and the run's line with its notes.
#pragma once

#include <string>
#include <vector>

#include "stats/NoiseProfile.h"
#include "stats/RepeatProfile.h"

namespace mottlex {

// "j", then SD and ratio of the temporal noise and of the fixed pattern for
// Tate, then for Yoko: the columns of the command line's profile file.
std::vector<std::string> RepeatTableTitles();

// "2 scans, " and the first scan's description (of the region measured).
std::string RepeatImageText(const TRepeatProfile& split, const TNoiseProfile& first);

// "σt 251.91042, σf 973.15946, total 1005.23539", five decimals as the command
// line prints them. The total is that of the parts as shown: when σf² came
// out below zero, σf reads 0.00000 and the total σt (the notes say so).
std::string RepeatDeviationText(const TRepeatProfile& split);

// "fixed: Tate 5.66 px, Yoko 9.47 px; temporal: Tate 0.98 px, Yoko 2.56 px".
std::string RepeatGrainText(const TRepeatProfile& split);

// The run's last line, then the split's notes (a fixed-pattern variance
// below zero, scans without temporal noise), on one line.
std::string RepeatRunText(const TRepeatProfile& split, const TNoiseProfile& first);

}  // namespace mottlex

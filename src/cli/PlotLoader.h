// Draws the profile, or the repeat-scan profile, through the plot module
// beside the program, loaded on first use.
#pragma once

#include <string>

#include "stats/NoiseProfile.h"
#include "stats/RepeatProfile.h"

namespace mottlex {

// Empty, or what went wrong, naming the file.
std::string SavePlotThroughModule(const TNoiseProfile& profile, const std::string& path);
std::string SaveRepeatPlotThroughModule(const TRepeatProfile& split, const std::string& path);

}  // namespace mottlex

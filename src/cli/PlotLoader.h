// Draws the profile through the plot module beside the program, loaded on
// first use.
#pragma once

#include <string>

#include "stats/NoiseProfile.h"

namespace mottlex {

// Empty, or what went wrong, naming the file.
std::string SavePlotThroughModule(const TNoiseProfile& profile, const std::string& path);

}  // namespace mottlex

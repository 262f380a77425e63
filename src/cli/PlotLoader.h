// Draws the profile, the tile map or the level plot through the plot module
// beside the program, loaded on first use.
#pragma once

#include <string>

#include "PlotModule.h"
#include "stats/NoiseProfile.h"

namespace mottlex {

// `entry`: one of the module's entry names (PlotModule.h). Empty, or what
// went wrong, naming the file.
std::string SaveThroughPlotModule(const char* entry, const TNoiseProfile& profile, const std::string& path);

}  // namespace mottlex

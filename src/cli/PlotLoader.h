// Draws the profile, the spectrum, the tile map, the level plot or the
// repeat-scan profile through the plot module beside the program, loaded on
// first use.
#pragma once

#include <optional>
#include <string>

#include "PlotModule.h"
#include "stats/NoiseProfile.h"
#include "stats/RepeatProfile.h"

namespace mottlex {

// `entry`: one of the module's entry names (PlotModule.h). Empty, or what
// went wrong, naming the file.
std::string SaveThroughPlotModule(const char* entry, const TNoiseProfile& profile, const std::string& path);
std::string SaveRepeatPlotThroughModule(const TRepeatProfile& split, const std::string& path);

// The version of Qt the module runs with; none when it cannot be loaded.
std::optional<std::string> QtVersionThroughPlotModule();

}  // namespace mottlex

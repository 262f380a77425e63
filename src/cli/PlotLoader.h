// Draws the profile or the spectrum through the plot module beside the
// program, loaded on first use.
#pragma once

#include <string>

#include "PlotKind.h"
#include "stats/NoiseProfile.h"

namespace mottlex {

// Empty, or what went wrong, naming the file.
std::string SavePlotThroughModule(TPlotKind kind, const TNoiseProfile& profile, const std::string& path);

}  // namespace mottlex
